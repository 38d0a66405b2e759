/*
 * Computes the figures in dependency order: totals first, then other tenders and the cash
 * difference, from these the actual total, and from that the shortage and the flows. The payment
 * rows come last because they reuse the cash plan, cash difference and certificate. A single
 * pointer to the live reply, null when it doesn't apply, decides where the totals are read from.
 */
#include "services/sales_reports/shift_card_figures.h"

#include "records/organization.h"
#include "records/payment_method.h"
#include "utils/money.h"

#include <algorithm>

namespace zelmora::sales_reports {

namespace {

// A number of the reply; 0 when missing or not a number.
double replyNumber(const Json& reply, const char* key) {
  if (!reply.is_object()) return 0;
  const auto it = reply.find(key);
  return it != reply.end() && it->is_number() ? it->get<double>() : 0;
}

// None means the reply has no income object, while an empty object gives an empty map.
std::optional<sales::IncomeMap> replyIncome(const Json& reply) {
  if (!reply.is_object()) return std::nullopt;
  const auto it = reply.find("income");
  if (it == reply.end() || !it->is_object()) return std::nullopt;
  sales::IncomeMap income;
  for (const auto& [key, value] : it->items()) {
    // A value that is not a number keeps its key with no amount: it adds 0 to sums but can still
    // get a row.
    std::optional<sales::Number> amount;
    if (value.is_number_integer()) amount = sales::Number(qint64(value.get<qint64>()));
    else if (value.is_number()) amount = sales::Number(value.get<double>());
    income.set(QString::fromStdString(key), amount);
  }
  return income;
}

bool isAnyOf(const QString& key, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [&](const char* n) { return key == QLatin1String(n); });
}

}  // namespace

ShiftCardFigures shiftCardFigures(const sales::Shift& shift, const sales::Organization* organization,
                                  const std::optional<Json>& information,
                                  const std::vector<std::shared_ptr<sales::PaymentMethod>>& methods) {
  ShiftCardFigures f;
  f.open = !shift.closedDateTime;
  const Json* info = f.open && information ? &*information : nullptr;
  auto stored = [&](const sales::Number& value, const char* key) {
    // With a live reply, a key it lacks gives 0; the stored value is not used as a second choice.
    return info ? replyNumber(*info, key) : value.toDouble();
  };
  f.revenue = stored(shift.totalCheckSum, "totalCheckSum");
  f.cashPlan = stored(shift.totalCashPlan, "totalCashPlan");
  f.certificate = stored(shift.totalAppliedCertificate, "totalAppliedCertificate");
  f.nonFiscal = stored(shift.nonFiscalRevenue, "nonFiscalRevenue");
  f.prepayments = stored(shift.totalPrepayments, "totalPrepayments");
  f.prepaymentRefunds = stored(shift.totalPrepaymentRefunds, "totalPrepaymentRefunds");
  f.appliedPrepayment = stored(shift.totalAppliedPrepayment, "totalAppliedPrepayment");
  // An open shift without a reply enters neither branch: deposits and withdrawals stay 0 and
  // income stays empty.
  if (!f.open) {
    f.deposits = shift.totalTransactionsIn.toDouble();
    // The sign is turned because the formulas below treat withdrawals as a positive amount: a
    // stored -200 becomes 200.
    f.withdrawals = shift.totalTransactionsOut.toDouble() * -1;
    if (shift.income) f.income = *shift.income;
  } else if (info) {
    f.deposits = replyNumber(*info, "totalTransactionsIn");
    f.withdrawals = replyNumber(*info, "totalTransactionsOut");
    f.income = replyIncome(*info);
  }

  const bool bankIntegration = organization && organization->bankTerminalsIntegration.value_or(false);
  if (f.income) {
    for (const auto& [key, amount] : *f.income) {
      // Card income counts here only while no closing card sum exists. In the other branch "card"
      // is left out because that closing sum is added to the actual total separately, and counting
      // both would double it.
      if (bankIntegration && !shift.closedCard) {
        if (!isAnyOf(key, {"cash", "idgen", "prepaid"})) f.otherTenders += sales::valueOr0(amount);
      } else if (!bankIntegration && shift.closedCard) {
        if (!isAnyOf(key, {"cash", "card", "idgen", "prepaid"})) f.otherTenders += sales::valueOr0(amount);
      }
    }
  }
  // Needs both counts, else the difference stays 0. Closing cash 1500, withdrawals 200, deposits
  // 100 and opening cash 500 give 1500 + 200 - 100 - 500 = 1100.
  if (shift.closedCash && shift.startedCash)
    f.cashDifference = shift.closedCash->toDouble() + f.withdrawals - f.deposits - shift.startedCash->toDouble();
  const double closedCard = sales::valueOr0(shift.closedCard);
  f.actual = f.otherTenders + f.cashDifference + closedCard;
  f.shortage = f.actual - f.revenue;
  f.roundedShortage = money::roundToWholeUnits(f.shortage);
  f.plannedFlow = f.revenue + f.deposits - f.withdrawals;
  f.actualFlow = f.actual + f.deposits - f.withdrawals;
  f.expectedCash = f.cashPlan + sales::valueOr0(shift.startedCash) + f.deposits - f.withdrawals;

  auto isMethod = [&](const QString& key) {
    return std::any_of(methods.begin(), methods.end(), [&](const auto& m) { return m && m->technicalName == key; });
  };
  // Without income, a closed shift lists its enabled methods, with zeros where no figure is known;
  // an open one gets no rows.
  if (!f.income || f.income->empty()) {
    if (!f.open) {
      for (const auto& m : methods) {
        if (!m || !m->enabled.value_or(false) || m->technicalName == u"prepaid") continue;
        ShiftCardPaymentRow row{m->technicalName};
        if (m->technicalName == u"cash") {
          row.planned = f.cashPlan;
          row.actual = f.cashDifference;
        } else if (m->technicalName == u"idgen") {
          row.planned = row.actual = f.certificate;
          row.notCounted = true;
        } else if (m->technicalName == u"card") {
          row.actual = closedCard;
        }
        f.paymentRows.push_back(row);
      }
    }
  } else {
    for (const auto& [key, amount] : *f.income) {
      // A tender with no matching method gets no row, though it may already have been added to the
      // other tenders above.
      if (key == u"prepaid" || !isMethod(key)) continue;
      const double value = sales::valueOr0(amount);
      // Planned and actual both start as the income amount; the special tenders below then replace
      // one or both.
      ShiftCardPaymentRow row{key, value, value};
      if (key == u"cash") {
        row.planned = f.cashPlan;
        row.actual = f.cashDifference;
      } else if (key == u"idgen") {
        row.planned = row.actual = f.certificate;
        row.notCounted = true;
      } else if (key == u"card") {
        row.actual = bankIntegration ? value : closedCard;
      }
      f.paymentRows.push_back(row);
    }
  }
  return f;
}

}  // namespace zelmora::sales_reports
