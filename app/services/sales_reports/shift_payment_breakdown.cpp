/*
 * Builds the payment side of a shift report in two passes over one shared result. The first pass
 * takes the shift's fiscal groups, splits what was paid less returns into tenders, and leaves the
 * remainder to cash. The second pass adds reservation prepayments confirmed in the shift and
 * subtracts the refunds. Both feed the per-method amounts, the fiscal or non-fiscal section, the
 * totals and, for fiscal revenue, the VAT rows. A prepayment is revenue when collected, so the
 * first pass takes it out of revenue when it is applied to a check.
 */
#include "services/sales_reports/shift_payment_breakdown.h"

#include "records/reservation_prepayment.h"
#include "services/payment/gift_payment.h"
#include "utils/json.h"
#include "utils/money.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace zelmora::sales_reports {

namespace {

const QString breakdownCashKey = QStringLiteral("cash");
const QString breakdownPrepaidKey = QStringLiteral("prepaid");

double breakdownUnits(qint64 cents) { return double(cents) / 100.0; }

void addToBreakdownMethod(sales::OrderedMap<double>& map, const QString& tender, double amount) {
  if (double* value = map.find(tender)) {
    *value += amount;
  } else {
    map.set(tender, amount);
  }
}

// Tax contained in a turnover: turnover × rate / (rate + 100), half away from zero.
qint64 breakdownContainedVat(qint64 turnoverCents, int rate) {
  // 12000 cents at 20% contain 12000 × 20 / 120 = 2000. Rounding happens per call, so three
  // turnovers of 100 cents give 17 each, 51 in all, where 300 at once would give 50.
  return money::roundHalfAwayFromZero(double(turnoverCents) * rate / (rate + 100)).value_or(0);
}

// Rows are kept by VAT code, not by rate. An unknown code adds no row but marks the VAT as
// incomplete for good; code 1 adds nothing, while code 2 gets a row with turnover and zero tax. A
// negative turnover, from a refund, lowers both sums.
void addBreakdownVat(ShiftPaymentBreakdown& b, const std::optional<double>& code, qint64 turnoverCents) {
  const VatRate rate = vatRateOfCode(code);
  if (!rate.known) {
    b.vatIncomplete = true;
    return;
  }
  if (!rate.rate) return;  // without VAT
  // Reading the code is valid here because a known rate comes only from a code that is present.
  auto it = std::find_if(b.vatRows.begin(), b.vatRows.end(), [&](const auto& row) { return row.first == *code; });
  if (it == b.vatRows.end()) {
    b.vatRows.emplace_back(*code, ShiftVatRow{*rate.rate, 0, 0});
    it = std::prev(b.vatRows.end());
  }
  it->second.turnoverCents += turnoverCents;
  it->second.vatCents += breakdownContainedVat(turnoverCents, *rate.rate);
}

std::optional<double> breakdownNumber(const std::optional<sales::Number>& n) {
  if (!n) return std::nullopt;
  return n->toDouble();
}

std::optional<double> breakdownJsonNumber(const Json& map, const char* key) {
  if (!map.is_object()) return std::nullopt;
  const auto it = map.find(key);
  // A number stored as JSON text counts as absent, so the caller falls back to its default.
  if (it == map.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

QString breakdownJsonText(const Json& map, const char* key) {
  if (!map.is_object()) return QString();
  const auto it = map.find(key);
  if (it == map.end() || !it->is_string()) return QString();
  return qs(it->get<std::string>());
}

}  // namespace

VatRate vatRateOfCode(const std::optional<double>& code) {
  if (!code) return {};
  const double c = *code;
  // The comparison is exact, so a code such as 2.5 is unknown and is not rounded to a neighbour.
  if (c == 1) return {true, std::nullopt};
  if (c == 2) return {true, 0};
  if (c == 3) return {true, 10};
  if (c == 4) return {true, 20};
  if (c == 5) return {true, 5};
  if (c == 6) return {true, 7};
  return {};
}

qint64 ShiftPaymentSection::amountCents() const {
  qint64 sum = 0;
  for (const auto& [method, row] : methodRows) sum += row.cents;
  return sum;
}

void ShiftPaymentSection::add(const QString& technicalName, const QString& displayName, const QString& key,
                              double amount) {
  const qint64 cents = centsOf(amount);
  if (cents == 0) return;
  // The label of the first amount stays on the row; later labels are ignored. A method that saw
  // just refunds has a negative row without check keys.
  ShiftPaymentRow* row = methodRows.find(technicalName);
  if (!row) {
    methodRows.set(technicalName, ShiftPaymentRow{displayName, 0, {}});
    row = methodRows.find(technicalName);
  }
  row->cents += cents;
  if (cents > 0) {
    row->checkKeys.insert(key);
    checkKeys.insert(key);
  }
}

qint64 ShiftPaymentBreakdown::amountCents() const {
  return fiscalSection.amountCents() + nonFiscalSection.amountCents();
}

std::size_t ShiftPaymentBreakdown::checkCount() const {
  std::size_t count = fiscalSection.checkKeys.size();
  // A check with both a fiscal and a non-fiscal group is in both sections but counts once.
  for (const QString& key : nonFiscalSection.checkKeys)
    if (!fiscalSection.checkKeys.contains(key)) ++count;
  return count;
}

std::optional<qint64> ShiftPaymentBreakdown::vatTurnoverCents() const {
  // The rows lack the turnover whose code was unknown, so no partial sum is given out.
  if (vatIncomplete) return std::nullopt;
  qint64 sum = 0;
  for (const auto& [code, row] : vatRows) sum += row.turnoverCents;
  return sum;
}

std::optional<qint64> ShiftPaymentBreakdown::vatAmountCents() const {
  if (vatIncomplete) return std::nullopt;
  qint64 sum = 0;
  for (const auto& [code, row] : vatRows) sum += row.vatCents;
  return sum;
}

ShiftPaymentBreakdown calculateShiftPaymentBreakdown(const CheckList& checks, const sales::Shift& shift,
                                                     const PaymentMethodList& paymentMethods,
                                                     const std::optional<double>& defaultVatCode,
                                                     const ReservationList& reservations) {
  ShiftPaymentBreakdown b;
  // A later method of the same name replaces an earlier one.
  std::unordered_map<QString, const sales::PaymentMethod*> index;
  for (const auto& method : paymentMethods)
    if (method) index[method->technicalName] = method.get();
  // Starting at 0 lists methods unused in the shift as well, in the order of the method list.
  // Tenders not on that list are appended when first met.
  for (const auto& method : paymentMethods)
    if (method && method->technicalName != breakdownPrepaidKey) b.amountsByMethod.set(method->technicalName, 0.0);

  auto incomeMethod = [&](const QString& tender) -> const sales::PaymentMethod* {
    const auto it = index.find(tender);
    // A method without the income flag is treated as not income, like a tender missing from the
    // list.
    return it != index.end() && it->second->countAsIncome.value_or(false) ? it->second : nullptr;
  };
  auto cashName = [&]() -> QString {
    const auto it = index.find(breakdownCashKey);
    if (it == index.end() || it->second->name.isEmpty()) return QStringLiteral("Наличные");
    return it->second->name;
  };
  auto methodName = [&](const QString& tender) -> QString {
    const auto it = index.find(tender);
    if (it == index.end() || it->second->name.isEmpty()) return QStringLiteral("Наличные");
    return it->second->name;
  };

  forEachShiftPaymentGroup(checks, shift, [&](const ShiftPaymentGroup& pair) {
    const sales::FiscalGroup& group = *pair.group;
    const double paid = breakdownNumber(group.paidTotal).value_or(0);
    // Unpaid groups and, below, fully returned ones leave no trace in the result, not even in the
    // applied prepayments.
    if (paid <= 0) return;
    const double net = paid - breakdownNumber(group.fiscalReturnAmount).value_or(0);
    if (net <= 0) return;
    // A group without the flag is fiscal; only an explicit false makes it non-fiscal.
    const bool nonFiscal = group.fiscalization.has_value() && !*group.fiscalization;
    ShiftPaymentSection& section = nonFiscal ? b.nonFiscalSection : b.fiscalSection;
    // Revenue loses the prepaid and non-income shares, whereas allocated grows by each non-cash
    // share. Cash is worked out from allocated, so a tender that is not income still does not turn
    // into cash.
    double revenue = net;
    double allocated = 0;
    const qint64 giftCents = salesGroupGiftCents(group);
    std::optional<sales::TenderMap> returned;
    if (giftCents >= 1) {
      const sales::TenderMap tenders = group.paymentMethods.value_or(sales::TenderMap());
      // With a gift in the group, the return is assigned to particular tenders, so it cannot be
      // spread in proportion as it is below.
      returned = payment::giftReturnTender(tenders, centsOf(paid), giftCents, 0,
                                  centsOf(breakdownNumber(group.fiscalReturnAmount).value_or(0)));
    }
    const QString& checkKey = pair.check->checkTechnicalName;
    if (group.paymentMethods) {
      for (const auto& [tender, number] : *group.paymentMethods) {
        const double value = number.toDouble();
        if (!(value > 0) || tender == breakdownCashKey) continue;
        double share = 0;
        if (returned) {
          const sales::Number* part = returned->find(tender);
          share = value - (part ? part->toDouble() : 0.0);
        } else {
          // With 100 paid, 60 of it by card, and 20 returned, the card keeps 60 × 80 / 100 = 48
          // and cash gets the other 32.
          share = value * net / paid;
        }
        // Rounding before the share is allocated lets the cash remainder absorb the odd cents, so
        // the parts still add up to the net amount.
        const double x = breakdownUnits(centsOf(share));
        if (x <= 0) continue;
        if (tender == breakdownPrepaidKey) {
          // The part of the gift that was not returned is taken off: 5000 cents prepaid with a
          // gift of 2000, of which 500 returned, apply 3500. The bounds are in order because paid
          // is above 0 here.
          b.prepaymentsAppliedCents += std::clamp<qint64>(
              centsOf(x) + salesGroupGiftReturnedCents(group) - giftCents, 0, centsOf(paid));
          allocated += x;
          revenue -= x;
          continue;
        }
        addToBreakdownMethod(b.amountsByMethod, tender, x);
        allocated += x;
        if (const sales::PaymentMethod* method = incomeMethod(tender)) {
          section.add(tender, method->name, checkKey, x);
        } else {
          revenue -= x;  // not income, or a tender nobody knows
        }
      }
    }
    // Cash is what the other tenders leave of the net amount.
    const double cash = breakdownUnits(centsOf(net - allocated));
    addToBreakdownMethod(b.amountsByMethod, breakdownCashKey, cash);
    b.cashAmount += cash;
    // Zero cash makes no section row, although the line above still puts a cash entry in the
    // per-method amounts.
    section.add(breakdownCashKey, cashName(), checkKey, cash);
    b.totalAmount += revenue;
    if (nonFiscal) {
      if (revenue > 0) b.nonFiscalAmount += revenue;
      return;
    }
    const qint64 turnover = centsOf(revenue);
    // A group settled wholly by prepayment stops here, so its VAT code, even an unknown one, does
    // not affect the VAT sums.
    if (turnover == 0) return;
    addBreakdownVat(b, group.businessUnitNds ? breakdownNumber(group.businessUnitNds) : defaultVatCode, turnover);
  });

  for (const auto& reservation : reservations) {
    if (!reservation || reservation->organizationId != shift.organizationId) continue;
    for (const auto& prepayment : sales::reservationPrepayments(*reservation)) {
      // A shift without a business unit takes the prepayments of its whole organization.
      if (shift.businessUnitId && prepayment->businessUnitId != shift.businessUnitId) continue;
      const bool nonFiscal = prepayment->fiscalization.has_value() && !*prepayment->fiscalization;
      ShiftPaymentSection& section = nonFiscal ? b.nonFiscalSection : b.fiscalSection;
      for (const Json& operation : prepayment->operations()) {
        const auto requestIt = operation.find("requestId");
        // An operation with a non-null request id is a refund; without one it is the collection,
        // which has a single key per prepayment.
        const bool refund = requestIt != operation.end() && !requestIt->is_null();
        const QString key = u"prepayment:" + prepayment->prepaymentTechnicalName + u':' +
                            (refund ? breakdownJsonText(operation, "requestId") : QStringLiteral("collection"));
        const auto resultsIt = operation.find("paymentResults");
        if (resultsIt == operation.end() || !resultsIt->is_object()) continue;
        const auto centsIt = operation.find("paymentMethodsCents");
        for (const auto& [tenderText, result] : resultsIt->items()) {
          if (breakdownJsonText(result, "status") != u"confirmed") continue;
          // Checked per tender, since the tenders of one operation may carry different shifts.
          if (breakdownJsonText(result, "shiftTechnicalName") != shift.shiftTechnicalName) continue;
          const QString tender = qs(tenderText);
          qint64 cents = 0;
          if (centsIt != operation.end() && centsIt->is_object()) {
            const auto c = centsIt->find(tenderText);
            // A fractional cent value is cut, not rounded: 1250.9 becomes 1250.
            if (c != centsIt->end() && c->is_number()) cents = c->is_number_integer() ? c->get<qint64>() : qint64(c->get<double>());
          }
          if (cents <= 0 || tender == breakdownPrepaidKey) continue;
          qint64 signedCents = cents;
          if (refund) {
            // Received and refunded sums include tenders that are not income. Those stop at the
            // income test below, before the section, the total and the VAT.
            b.prepaymentsRefundedCents += cents;
            signedCents = -cents;
          } else {
            b.prepaymentsReceivedCents += cents;
          }
          const double amount = breakdownUnits(signedCents);
          addToBreakdownMethod(b.amountsByMethod, tender, amount);
          if (tender == breakdownCashKey) b.cashAmount += amount;
          if (tender != breakdownCashKey && !incomeMethod(tender)) continue;
          section.add(tender, methodName(tender), key, amount);
          b.totalAmount += amount;
          if (nonFiscal) {
            b.nonFiscalAmount += amount;
            continue;
          }
          std::optional<double> code = breakdownJsonNumber(result, "businessUnitNds");
          if (!code) code = defaultVatCode;
          // A refund of 1200 cents at 20% takes 1200 off the turnover and 200 off the tax.
          addBreakdownVat(b, code, signedCents);
        }
      }
    }
  }
  return b;
}

}  // namespace zelmora::sales_reports
