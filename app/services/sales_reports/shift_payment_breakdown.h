#pragma once
// The money of one cash shift by payment method: every fiscal group's net paid
// amount split into its tenders with cash as the remainder, in a fiscal and a
// non-fiscal section, the VAT contained in the fiscal revenue per rate, and
// the reservation prepayments collected, refunded and applied in the shift.
// A gift-certificate group whose tenders do not cover its return throws the
// payment area's GiftPaymentRuleError: no report is made of such data.

#include "records/ordered_map.h"
#include "records/payment_method.h"
#include "records/reservation.h"
#include "services/sales_reports/ordered_key_set.h"
#include "services/sales_reports/sales_report_calculations.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelmora::sales_reports {

using PaymentMethodList = std::vector<std::shared_ptr<sales::PaymentMethod>>;
using ReservationList = std::vector<std::shared_ptr<sales::Reservation>>;

struct ShiftPaymentRow {
  QString displayName;
  qint64 cents = 0;
  OrderedKeySet checkKeys;
};

struct ShiftPaymentSection {
  sales::OrderedMap<ShiftPaymentRow> methodRows;
  OrderedKeySet checkKeys;

  qint64 amountCents() const;
  // The amount rounded to cents joins the method's row (made with this label);
  // 0 cents are ignored, and only a positive amount counts the key.
  void add(const QString& technicalName, const QString& displayName, const QString& key, double amount);
};

struct ShiftVatRow {
  int vatRate = 0;
  qint64 turnoverCents = 0;
  qint64 vatCents = 0;
};

struct ShiftPaymentBreakdown {
  sales::OrderedMap<double> amountsByMethod;
  ShiftPaymentSection fiscalSection;
  ShiftPaymentSection nonFiscalSection;
  std::vector<std::pair<double, ShiftVatRow>> vatRows;  // by VAT code, in order of creation
  bool vatIncomplete = false;
  double totalAmount = 0;
  double cashAmount = 0;
  double nonFiscalAmount = 0;
  qint64 prepaymentsReceivedCents = 0;
  qint64 prepaymentsRefundedCents = 0;
  qint64 prepaymentsAppliedCents = 0;

  qint64 amountCents() const;
  std::size_t checkCount() const;
  std::optional<qint64> vatTurnoverCents() const;
  std::optional<qint64> vatAmountCents() const;
};

// The rate of a VAT code: none for code 1 (no tax) and for unknown codes,
// which `known` tells apart.
struct VatRate {
  bool known = false;
  std::optional<int> rate;
};
VatRate vatRateOfCode(const std::optional<double>& code);

ShiftPaymentBreakdown calculateShiftPaymentBreakdown(const CheckList& checks, const sales::Shift& shift,
                                                     const PaymentMethodList& paymentMethods,
                                                     const std::optional<double>& defaultVatCode,
                                                     const ReservationList& reservations);

}  // namespace zelmora::sales_reports
