#pragma once
// The money of one shift as its card in the finances tab shows it: revenue,
// cash plan, certificates, non-fiscal revenue, prepayments, deposits,
// withdrawals and income (from the stored shift, or for an open shift from
// the cloud's current information), and what follows from them: other
// tenders, the cash difference, the actual total, the shortage, the planned
// and actual cash flow and the rows of the payment table. All in currency units.

#include "records/shift.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::sales {
class Organization;
class PaymentMethod;
}  // namespace zelmora::sales

namespace zelmora::sales_reports {

struct ShiftCardPaymentRow {
  QString technicalName;
  double planned = 0;
  double actual = 0;
  // The certificate row: its amounts are not counted in the flow.
  bool notCounted = false;
  friend bool operator==(const ShiftCardPaymentRow&, const ShiftCardPaymentRow&) = default;
};

struct ShiftCardFigures {
  bool open = false;
  double revenue = 0;            // R
  double cashPlan = 0;           // C
  double certificate = 0;        // G
  double nonFiscal = 0;          // N
  double prepayments = 0;
  double prepaymentRefunds = 0;
  double appliedPrepayment = 0;
  double deposits = 0;           // D
  double withdrawals = 0;        // W
  std::optional<sales::IncomeMap> income;  // M
  double otherTenders = 0;       // X
  double cashDifference = 0;     // Δ
  double actual = 0;             // A
  double shortage = 0;           // Z: below 0 money is missing
  double plannedFlow = 0;        // P
  double actualFlow = 0;         // F
  // An open shift's cash in the till by the plan: C + opening cash + D − W.
  double expectedCash = 0;
  // Z to the nearest whole unit, halves away from zero.
  double roundedShortage = 0;
  // The method rows between "Сумма" and the deposit and withdrawal rows.
  std::vector<ShiftCardPaymentRow> paymentRows;
};

// `information`: the last /shiftInformation reply of an open shift (ignored
// for a closed one). `organization` may be null; `methods` in display order.
ShiftCardFigures shiftCardFigures(const sales::Shift& shift, const sales::Organization* organization,
                                  const std::optional<Json>& information,
                                  const std::vector<std::shared_ptr<sales::PaymentMethod>>& methods);

}  // namespace zelmora::sales_reports
