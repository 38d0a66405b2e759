/*
 * Works out what is still open to correct in each fiscal group of a check, and validates the form
 * that asks for it. buildFiscalCorrectionGroups is the main path: it filters the groups, copies
 * their remaining lines, then derives the open amount and splits it over the payment methods. The
 * check itself is only read. Amounts are doubles brought back to whole cents after each
 * calculation, which the exact comparisons here rely on.
 */
#include "services/fiscal_return/fiscal_correction_groups.h"

#include "utils/money.h"

#include <algorithm>
#include <cmath>

namespace zelmora::fiscal_return {

namespace {

// Expects a value already multiplied by 100; one that cannot be rounded counts as 0.
qint64 correctionCents(double value) { return money::roundHalfAwayFromZero(value).value_or(0); }

double correctionLineGroup(const Product& line) {
  // A line without a group number belongs to group 1.
  return line.fiscalGroupNumber ? line.fiscalGroupNumber->toDouble() : 1.0;
}

// Only a missing `paidTotal` falls back to the products; a stored 0 stays 0, which the certificate
// cases depend on.
double correctionPaid(const Check& check, const FiscalGroup& group) {
  return group.paidTotal ? group.paidTotal->toDouble() : getCorrectionGroupProductsTotal(check, group);
}

}  // namespace

double roundMoney(double x) { return double(correctionCents(x * 100.0)) / 100.0; }

double getCorrectionProductFiscalAmount(const Product& line, std::optional<double> quantity) {
  return roundMoney(getProductFiscalAmount(line, quantity ? *quantity : line.quantityValue()));
}

double getCorrectionGroupProductsTotal(const Check& check, const FiscalGroup& group) {
  const double number = group.fiscalGroupNumber.toDouble();
  double total = 0;
  for (const auto& line : check.productsOrdered) {
    if (line && correctionLineGroup(*line) == number) total += getCorrectionProductFiscalAmount(*line);
  }
  // Rounded again because the sum can pick up binary residue: 0.1 + 0.2 has to give 0.3.
  return roundMoney(total);
}

double getFiscalGroupCorrectionAvailableAmount(const Check& check, const FiscalGroup& group) {
  const double paid = correctionPaid(check, group);
  const double returned = sales::valueOr0(group.fiscalReturnAmount);
  // A group settled by certificate has nothing paid to subtract from, so its products are the
  // base: paid 0, products 300, returned 100 leaves 200. The result may be negative; the group
  // filter drops such groups.
  if (!(paid > 0) && sales::valueOr0(group.appliedCertificate) > 0) {
    return roundMoney(getCorrectionGroupProductsTotal(check, group) - returned);
  }
  return roundMoney(paid - returned);
}

bool isPaperCertificateGroup(const Check& check, const FiscalGroup& group) {
  return !group.fiscalCalculationVersion && !(correctionPaid(check, group) > 0) &&
         sales::valueOr0(group.appliedCertificate) > 0;
}

std::vector<ProductPtr> buildCorrectionProductsForGroup(const Check& check, const FiscalGroup& group) {
  const double number = group.fiscalGroupNumber.toDouble();
  std::vector<ProductPtr> kept;
  for (const auto& line : check.productsOrdered) {
    if (!line || correctionLineGroup(*line) != number) continue;
    const double q = line->quantityValue();
    const double a = getCorrectionProductFiscalAmount(*line, q);
    // Whole cents before the floor below: 0.3 - 0.1 is slightly under 0.2 in binary, and at a unit
    // price of 0.1 it would leave 1 piece instead of 2.
    const qint64 openCents = correctionCents((a - sales::valueOr0(line->fiscalReturnAmount)) * 100.0);
    const double u = getCorrectionProductFiscalAmount(*line, 1.0);
    double left = 0;
    if (line->sellByParts) {
      double r = 0;
      if (line->fiscalReturnQuantity) {
        r = line->fiscalReturnQuantity->toDouble();
      } else if (a > 0) {
        // With no returned quantity recorded it is inferred from the money: 2.5 units worth 500
        // with 200 returned make 1, leaving 1.5.
        r = q * sales::valueOr0(line->fiscalReturnAmount) / a;
      }
      // The upper bound is kept at 0 or more since std::clamp is undefined when it lies below the
      // lower one.
      left = std::clamp(q - r, 0.0, std::max(q, 0.0));
    } else if (u == 0) {
      // A free line has no price to divide by, so pieces are counted instead.
      left = q - sales::valueOr0(line->fiscalReturnQuantity);
    } else {
      left = std::floor(double(openCents) / 100.0 / u);
    }
    if (!(left > 0)) continue;
    // A copy, so that the check's own line keeps its quantity.
    auto copy = line->makeCopy();
    copy->setQuantity(sales::quantityNumber(left));
    kept.push_back(std::move(copy));
  }
  // However many lines remain, they add up to 0.01, matching the 0.01 cash in
  // buildCorrectionPaymentMethods. Change both together.
  if (isPaperCertificateGroup(check, group) && !kept.empty()) {
    bool first = true;
    for (auto& copy : kept) {
      copy->modifiers.clear();
      copy->setQuantity(sales::Number(1));
      copy->price = sales::Number(first ? 0.01 : 0.0);
      copy->priceWithDiscounts = copy->price;
      first = false;
    }
  }
  return kept;
}

std::vector<FiscalGroupPtr> getFiscalGroupsAvailableForCorrection(const Check& check) {
  const std::vector<FiscalGroupPtr> groups = fiscalGroupsByNumber(check);
  std::vector<FiscalGroupPtr> out;
  for (const auto& group : groups) {
    if (group->fiscalPrinted != true) continue;
    const auto lines = buildCorrectionProductsForGroup(check, *group);
    if (lines.empty()) continue;
    const double open = getFiscalGroupCorrectionAvailableAmount(check, *group);
    const bool allFree = std::all_of(lines.begin(), lines.end(),
                                     [](const ProductPtr& p) { return getCorrectionProductFiscalAmount(*p) == 0; });
    // Nothing left to pay back still qualifies when all remaining lines are free; one priced line
    // with 0 open does not.
    if (open > 0 || (open == 0 && allFree)) out.push_back(group);
  }
  return out;
}

TenderMap buildCorrectionPaymentMethods(const Check& check, const FiscalGroup& group, double amount) {
  TenderMap split;
  if (isPaperCertificateGroup(check, group)) {
    split.set(QStringLiteral("cash"), sales::Number(0.01));
    split.set(QStringLiteral("card"), sales::Number(0));
    split.set(QStringLiteral("qr"), sales::Number(0));
    split.set(QStringLiteral("idgen"), sales::Number(0));
    split.set(QStringLiteral("online"), sales::Number(0));
    return split;
  }
  const double paid = correctionPaid(check, group);
  if (!(amount > 0) || !(paid > 0)) return split;
  return group.paymentMethods ? proportionalTenderSplit(*group.paymentMethods, amount, paid) : split;
}

std::vector<FiscalCorrectionGroup> buildFiscalCorrectionGroups(const Check& check) {
  std::vector<FiscalCorrectionGroup> out;
  for (const auto& group : getFiscalGroupsAvailableForCorrection(check)) {
    auto lines = buildCorrectionProductsForGroup(check, *group);
    if (lines.empty()) continue;
    FiscalCorrectionGroup g;
    g.fiscalGroup = group;
    g.correctionProducts = std::move(lines);
    g.correctionAmount = getFiscalGroupCorrectionAvailableAmount(check, *group);
    // Needs `correctionAmount`, so it has to follow the line above.
    g.paymentMethods = buildCorrectionPaymentMethods(check, *group, g.correctionAmount);
    out.push_back(std::move(g));
  }
  return out;
}

double groupOnlineMoneyback(const Check& check, const FiscalGroup& group) {
  const double paid = correctionPaid(check, group);
  const double open = getFiscalGroupCorrectionAvailableAmount(check, group);
  const sales::Number* online = group.paymentMethods ? group.paymentMethods->find(QStringLiteral("online")) : nullptr;
  const double onlineAmount = online ? online->toDouble() : 0.0;
  if (!(paid > 0) || !(open > 0) || !(onlineAmount > 0)) return 0;
  // Paid 1000, of it 600 online, with 500 open gives 300. The checks above also keep `paid` from
  // being a zero divisor.
  return double(correctionCents(onlineAmount * open / paid * 100.0)) / 100.0;
}

double getMaximumOnlineMoneyback(const Check& check, const std::function<double(const FiscalGroup&)>& alreadyRefunded) {
  double sum = 0;
  for (const auto& group : check.fiscalGroups) {
    if (!group) continue;
    double share = groupOnlineMoneyback(check, *group);
    // What went back online and is not on the check yet is not offered again.
    if (share > 0 && alreadyRefunded) share = std::max(0.0, roundMoney(share - alreadyRefunded(*group)));
    sum += share;
  }
  return roundMoney(sum);
}

std::optional<double> readMoneyText(const QString& text) {
  QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  t.replace(u',', u'.');
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

QString moneyEntryPattern() { return QStringLiteral("^[0-9]+([.,]?[0-9]*)?$"); }

QString shortestAmountText(double value) {
  if (!std::isfinite(value)) return QStringLiteral("0.0");
  // Tries ever more decimals until the text reads back as the same double: 100 gives "100.0",
  // 12.34 gives "12.34".
  for (int decimals = 1; decimals <= 17; ++decimals) {
    QString text = QString::number(value, 'f', decimals);
    if (text.toDouble() != value) continue;
    // The shortest form that reads back exactly, one decimal at least.
    while (text.endsWith(u'0') && text.indexOf(u'.') < text.size() - 2) text.chop(1);
    return text;
  }
  return QString::number(value, 'f', 17);
}

bool amountExceedsMaximum(const CorrectionForm& form) {
  const std::optional<double> amount = readMoneyText(form.amountText);
  // Empty or unreadable text counts as not exceeding, so it does not block the form.
  const double excess = amount ? *amount - form.maximum : 0.0;
  return excess > 0;
}

bool isFormValid(const CorrectionForm& form) {
  if (form.onlineShown && form.refundSwitch && amountExceedsMaximum(form)) return false;
  if (form.busy) return false;
  // Type "1" also needs a tax order number; any type but these two is invalid.
  if (form.typeText == u"0") return true;
  return form.typeText == u"1" && !form.taxOrderNumber.isEmpty();
}

}  // namespace zelmora::fiscal_return
