/*
 * Works out from a check's lines and their recorded returns how much can still go back, and turns
 * a selection of lines into one return per fiscal group. The selection is a separate Check whose
 * lines carry selected and selectedQuantity, set by the quantity functions at the end.
 * buildFiscalReturnGroups copies the chosen lines, prices the copies and splits each sum over the
 * group's tenders. What is left depends on the return fields being written after each earlier
 * receipt.
 */
#include "services/fiscal_return/fiscal_return_amounts.h"

#include "records/modifier.h"
#include "records/modifier_option.h"
#include "services/checks/line_applied_options.h"
#include "services/payment/gift_payment.h"
#include "utils/money.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace zelmora::fiscal_return {

namespace {

qint64 returnRoundCents(double value) { return money::roundHalfAwayFromZero(value).value_or(0); }

double returnRoundMoney(double units) { return double(returnRoundCents(units * 100.0)) / 100.0; }

double returnGroupPaid(const Check& check, const FiscalGroup& group) {
  return group.paidTotal ? group.paidTotal->toDouble() : getFiscalGroupProductsTotal(check, group);
}

// A line without a group number belongs to group 1.
double lineGroupNumber(const Product& line) { return line.fiscalGroupNumber ? line.fiscalGroupNumber->toDouble() : 1.0; }

}  // namespace

GiftReturnSplit defaultGiftReturnSplit() {
  return [](const TenderMap& tenders, qint64 paidCents, qint64 giftCents, qint64 returnedCents,
            qint64 returnCents) -> TenderMap {
    try {
      return payment::giftReturnTender(tenders, paidCents, giftCents, returnedCents, returnCents);
    } catch (const payment::GiftPaymentRuleError& e) {
      throw GiftSplitError(e.message().toStdString());
    }
  };
}

// Price and options are rounded to cents one by one and added as integers, which matters to the
// cent: a price of 10.50 with one option of 2.50 at quantity 0.25 gives 262.5 → 263 plus 62.5 →
// 63, that is 3.26, while rounding the sum once would give 3.25. Discounted prices win over list
// prices, and a missing price counts as 0.
double getProductFiscalAmount(const Product& line, std::optional<double> quantity) {
  const double q = quantity ? *quantity : line.selectedQuantity.toDouble();
  if (!(q > 0)) return 0;
  const double unitPrice = line.priceWithDiscounts ? line.priceWithDiscounts->toDouble()
                           : line.price            ? line.price->toDouble()
                                                   : 0.0;
  qint64 cents = returnRoundCents(unitPrice * 100.0 * q);
  checks::forEachAppliedOption(line, [&](const sales::Modifier&, const sales::ModifierOption& option, double applied) {
    const double optionPrice = option.addPriceWithDiscounts ? option.addPriceWithDiscounts->toDouble()
                               : option.addPrice            ? option.addPrice->toDouble()
                                                            : 0.0;
    cents += returnRoundCents(optionPrice * 100.0 * applied * q);
  });
  return double(cents) / 100.0;
}

double getProductUnitAmount(const Product& line) { return getProductFiscalAmount(line, 1.0); }

double getProductReturnAvailableAmount(const Product& line) {
  return getProductFiscalAmount(line, line.quantityValue()) - sales::valueOr0(line.fiscalReturnAmount);
}

// Goods sold by parts are counted by quantity, priced units by the money left, and units priced 0
// by recorded quantity, since their money cannot show what went back. recordFiscalReturn and
// recordFiscalCorrection write fiscalReturnQuantity for the same first and third kinds, so both
// sides must change together.
double getProductAvailableQuantityForReturn(const Product& line) {
  const double q = line.quantityValue();
  if (line.sellByParts) {
    const double a = getProductFiscalAmount(line, q);
    double r = 0;
    if (line.fiscalReturnQuantity) {
      r = line.fiscalReturnQuantity->toDouble();
    } else if (a > 0) {
      // No returned quantity is recorded, so it is derived from the money. For 0.5 costing 100.00
      // with 40.00 returned, 0.5 * 40 / 100 = 0.2 is gone and 0.3 is left.
      r = q * sales::valueOr0(line.fiscalReturnAmount) / a;
    }
    const double left = std::clamp(q - r, 0.0, std::max(q, 0.0));
    // Six decimals drop the subtraction's floating-point noise and match what the quantity field
    // accepts.
    return std::round(left * 1e6) / 1e6;
  }
  const double unit = getProductUnitAmount(line);
  if (unit > 0) {
    // Whole cents on both sides: the quotient counts whole units.
    const qint64 availableCents = returnRoundCents(getProductReturnAvailableAmount(line) * 100.0);
    const qint64 unitCents = returnRoundCents(unit * 100.0);
    // Three units at 100.00 with 100.00 returned leave 20000 / 10000 = 2; a remainder smaller than
    // one unit is not offered.
    return double(money::floorDiv(availableCents, unitCents));
  }
  const double left = q - sales::valueOr0(line.fiscalReturnQuantity);
  return std::clamp(left, 0.0, std::max(q, 0.0));
}

FiscalGroupPtr getFiscalGroupForProduct(const Check& check, const Product& line) {
  const double number = lineGroupNumber(line);
  for (const auto& group : check.fiscalGroups) {
    if (group && group->fiscalGroupNumber.toDouble() == number) return group;
  }
  return nullptr;
}

std::vector<FiscalGroupPtr> fiscalGroupsByNumber(const Check& check) {
  std::vector<FiscalGroupPtr> groups;
  for (const auto& g : check.fiscalGroups)
    if (g) groups.push_back(g);
  sales::sortByFiscalGroupNumber(groups);
  return groups;
}

std::vector<FiscalGroupPtr> getFiscalGroupsWithProducts(const Check& check) {
  const std::vector<FiscalGroupPtr> groups = fiscalGroupsByNumber(check);
  std::vector<FiscalGroupPtr> kept;
  for (const auto& group : groups) {
    const double number = group->fiscalGroupNumber.toDouble();
    const bool any = std::any_of(check.productsOrdered.begin(), check.productsOrdered.end(), [&](const ProductPtr& p) {
      return p && lineGroupNumber(*p) == number && getProductAvailableQuantityForReturn(*p) > 0;
    });
    if (any) kept.push_back(group);
  }
  return kept;
}

// Works on copies, so the selection keeps its state. Each copy's quantity becomes the selected
// one, which lets later code price it as an ordinary line.
std::vector<ProductPtr> getSelectedProductsForFiscalGroup(const Check& selection, const FiscalGroup& group) {
  std::vector<ProductPtr> out;
  const double number = group.fiscalGroupNumber.toDouble();
  for (const auto& line : selection.productsOrdered) {
    if (!line || !line->selected || !(line->selectedQuantity.toDouble() > 0) || lineGroupNumber(*line) != number) {
      continue;
    }
    const double selected = line->selectedQuantity.toDouble();
    const double available = getProductAvailableQuantityForReturn(*line);
    auto copy = line->makeCopy();
    copy->setQuantity(sales::quantityNumber(selected));
    copy->selected = false;
    copy->selectedQuantity = 0;
    // The codes after those of the units returned before.
    const qint64 start = qint64(std::trunc(line->quantityValue() - available));
    // With 5 units, 3 still available and 2 selected, start is 2 and end is 4, so the codes at
    // indexes 2 and 3 are taken and the first two count as used by earlier returns.
    const qint64 end = start + qint64(std::trunc(selected));
    if (!line->kmCodes.isEmpty()) {
      const qint64 n = line->kmCodes.size();
      const qint64 from = std::clamp<qint64>(start, 0, n);
      const qint64 to = std::clamp<qint64>(end, 0, n);
      copy->kmCodes = from < to ? line->kmCodes.mid(from, to - from) : QStringList();
      const qint64 m = qint64(line->kmCodesObjects.size());
      const qint64 oFrom = std::clamp<qint64>(start, 0, m);
      const qint64 oTo = std::clamp<qint64>(end, 0, m);
      copy->kmCodesObjects = oFrom < oTo ? std::vector<std::shared_ptr<sales::CheckedKmCode>>(
                                               line->kmCodesObjects.begin() + oFrom, line->kmCodesObjects.begin() + oTo)
                                         : std::vector<std::shared_ptr<sales::CheckedKmCode>>();
    }
    out.push_back(std::move(copy));
  }
  return out;
}

double getFiscalGroupProductsTotal(const Check& check, const FiscalGroup& group) {
  const double number = group.fiscalGroupNumber.toDouble();
  double total = 0;
  for (const auto& line : check.productsOrdered) {
    if (line && lineGroupNumber(*line) == number) total += getProductFiscalAmount(*line, line->quantityValue());
  }
  return total;
}

// A gift-certificate group needs its own split, which also takes what was returned before; other
// groups are split by proportion alone. The test for amounts above 0 also keeps the proportional
// split from dividing by 0.
TenderMap buildReturnPaymentMethods(const Check& check, const FiscalGroup& group, double amount,
                                    const GiftReturnSplit& giftSplit) {
  const TenderMap tenders = group.paymentMethods ? *group.paymentMethods : TenderMap();
  const double paid = returnGroupPaid(check, group);
  TenderMap split;
  if (!(amount > 0) || !(paid > 0)) return split;
  if (group.giftCertificateCents > 0) {
    const GiftReturnSplit& fn = giftSplit ? giftSplit : defaultGiftReturnSplit();
    return fn(tenders, returnRoundCents(paid * 100.0), group.giftCertificateCents,
              returnRoundCents(sales::valueOr0(group.fiscalReturnAmount) * 100.0), returnRoundCents(amount * 100.0));
  }
  return proportionalTenderSplit(tenders, amount, paid);
}

TenderMap proportionalTenderSplit(const TenderMap& tenders, double amount, double paid) {
  TenderMap split;
  std::optional<QString> last;
  double sum = 0;
  for (const auto& [name, value] : tenders) {
    const double tender = value.toDouble();
    if (!(tender > 0)) continue;
    last = name;
    const double share = double(returnRoundCents(amount * tender / paid * 100.0)) / 100.0;
    if (share > 0) {
      split.set(name, sales::Number(share));
      sum += share;
    }
  }
  if (!last) return TenderMap();
  // The rest can be negative: 0.25 over two tenders of 50.00 with 100.00 paid gives 0.13 twice,
  // and the last drops to 0.12. It also takes up the difference when the tenders do not add up to
  // what was paid.
  const double rest = double(returnRoundCents((amount - sum) * 100.0)) / 100.0;
  if (rest != 0) {
    const sales::Number* had = split.find(*last);
    const double base = had ? had->toDouble() : 0.0;
    split.set(*last, sales::Number(returnRoundMoney(base + rest)));
  }
  return split;
}

// Groups come from the check, lines from the selection, joined by group number. A GiftSplitError
// from one group leaves the function, so no partial list comes back.
std::vector<FiscalReturnGroup> buildFiscalReturnGroups(const Check& check, const Check& selection,
                                                       const GiftReturnSplit& giftSplit) {
  std::vector<FiscalReturnGroup> out;
  for (const auto& group : getFiscalGroupsWithProducts(check)) {
    auto lines = getSelectedProductsForFiscalGroup(selection, *group);
    if (lines.empty()) continue;
    double amount = 0;
    for (const auto& line : lines) amount += getProductFiscalAmount(*line, line->quantityValue());
    FiscalReturnGroup g;
    g.fiscalGroup = group;
    g.paymentMethods = buildReturnPaymentMethods(check, *group, amount, giftSplit);
    g.returnedProducts = std::move(lines);
    g.returnAmount = amount;
    out.push_back(std::move(g));
  }
  return out;
}

double getSelectedReturnTotal(const Check& selection) {
  double total = 0;
  for (const auto& line : selection.productsOrdered) {
    if (line && line->selected && line->selectedQuantity.toDouble() > 0) total += getProductFiscalAmount(*line);
  }
  return total;
}

// Lines whose group is not on the check are left out, as no return group would take them. Missing
// serving or guest numbers sort as 0.
std::vector<ProductPtr> linesOfferedForReturn(const Check& selection) {
  std::vector<ProductPtr> lines;
  for (const auto& line : selection.productsOrdered) {
    if (line && getFiscalGroupForProduct(selection, *line) && getProductAvailableQuantityForReturn(*line) > 0) {
      lines.push_back(line);
    }
  }
  std::stable_sort(lines.begin(), lines.end(), [](const ProductPtr& a, const ProductPtr& b) {
    const double sa = sales::valueOr0(a->servingNumber), sb = sales::valueOr0(b->servingNumber);
    if (sa != sb) return sa < sb;
    const double ga = sales::valueOr0(a->tablePersonNumber), gb = sales::valueOr0(b->tablePersonNumber);
    if (ga != gb) return ga < gb;
    return a->name < b->name;  // by UTF-16 code units
  });
  return lines;
}

void toggleLineSelection(Product& line) {
  line.selected = !line.selected;
  if (line.selected) {
    const double available = getProductAvailableQuantityForReturn(line);
    // Starts with one unit, or with what is left when that is less, such as 0.4 of goods sold by
    // parts.
    line.selectedQuantity = sales::quantityNumber(available > 0 ? std::min(available, 1.0) : 0.0);
  } else {
    line.selectedQuantity = 0;
  }
}

bool canIncreaseQuantity(const Product& line) {
  return line.selected && line.selectedQuantity.toDouble() < getProductAvailableQuantityForReturn(line);
}

bool canDecreaseQuantity(const Product& line) { return line.selected && line.selectedQuantity.toDouble() > 1; }

void increaseQuantity(Product& line) {
  const double available = getProductAvailableQuantityForReturn(line);
  if (!(line.selectedQuantity.toDouble() < available)) return;
  line.selectedQuantity = sales::quantityNumber(std::clamp(line.selectedQuantity.toDouble() + 1, 0.0, available));
}

// Has no lower limit of its own; canDecreaseQuantity must hold before the call.
void decreaseQuantity(Product& line) {
  line.selectedQuantity = sales::quantityNumber(line.selectedQuantity.toDouble() - 1);
}

// Unreadable text counts as 0 and answers false, because no limit was applied. With 3 available, 5
// stores 3 and answers true. A selected line stays selected at 0, so the field can be emptied
// while typing; finishQuantityEntry settles it afterwards.
bool applyTypedQuantity(Product& line, const QString& text) {
  QString normalized = text;
  normalized.replace(u',', u'.');
  bool ok = false;
  double value = normalized.toDouble(&ok);
  if (!ok || !std::isfinite(value)) value = 0;
  const double available = getProductAvailableQuantityForReturn(line);
  const double limited = std::clamp(value, 0.0, std::max(available, 0.0));
  line.selectedQuantity = sales::quantityNumber(limited);
  return limited != value;
}

void finishQuantityEntry(Product& line) {
  if (line.selected && !(line.selectedQuantity.toDouble() > 0)) {
    line.selected = false;
    line.selectedQuantity = 0;
  }
}

QString quantityFieldText(double quantity) {
  // The fixed six decimals put a point in each finite number, so the pattern cuts zeros of the
  // fraction alone: 10.000000 becomes 10 and 1.500000 becomes 1.5.
  QString text = QString::number(quantity, 'f', 6);
  static const QRegularExpression trailing(QStringLiteral("\\.?0+$"));
  const QRegularExpressionMatch match = trailing.match(text);
  if (match.hasMatch()) text.remove(match.capturedStart(), match.capturedLength());
  return text;
}

QString quantityInputPattern(const Product& line) {
  return line.sellByParts ? QStringLiteral("^\\d*([.,]\\d{0,6})?$") : QStringLiteral("^\\d*$");
}

}  // namespace zelmora::fiscal_return
