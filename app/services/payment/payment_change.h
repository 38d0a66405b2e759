#pragma once
// Changing the tenders of a paid and fiscalized check, one fiscal group at a
// time: the return group that a return correction receipt gives back, its
// tenders and lines, the register command and how its reply is judged, the
// returned amount booked on the source check, and the new correction check
// that is then paid with the tenders entered on the screen.
//
//   PaymentChangeReturn done = co_await returnPaymentForChange(model, source, group, totals, screen);
//   if (done.returned) { auto check = co_await createPaymentChangeCorrectionCheck(model, *source, *group, done.lines); }

#include "records/fiscal_group.h"
#include "records/product.h"
#include "services/payment/fiscal_check_payload.h"
#include "utils/date_time.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zelmora {
namespace sales {
class Check;
class PrinterDevice;
}  // namespace sales
namespace fiscal_registers {
class PrintingChannel;
}
}  // namespace zelmora

namespace zelmora::payment {

class PaymentHost;
class PaymentPageState;

// The line total of a group of a check, in currency units (the payment screen's).
using FiscalGroupTotal = std::function<double(const sales::Check&, const sales::FiscalGroup&)>;

inline constexpr const char* correctionFailedText =
    "При оформлении фискальной коррекции произошла ошибка. Попробуйте ещё раз.";
inline constexpr const char* correctionWithoutFiscalSignText =
    "У исходного чека нет фискального признака: коррекцию оформить нельзя. Напечатайте фискальный чек из журнала и повторите.";
inline constexpr const char* correctionWithoutClosedDateText =
    "У исходного чека нет даты закрытия: коррекцию оформить нельзя. Обновите чек из облака и повторите.";
inline constexpr const char* staffNotSignedInText =
    "Сотрудник не авторизован. Выполните авторизацию через пин-код и повторите действие.";
inline constexpr const char* staffWithoutInnText =
    "У сотрудника не указан ИНН. Проставьте сотруднику ИНН и повторите действие.";

// ---- Pure parts ------------------------------------------------------------

// The group a return correction gives back for `sourceGroup` of `source`:
// never stored; `fiscalReturnAmount` is what it returns, `paymentMethods` on which tenders.
std::shared_ptr<sales::FiscalGroup> buildFiscalReturnGroupForPaymentChange(const sales::Check& source,
                                                                           const sales::FiscalGroup& sourceGroup,
                                                                           const FiscalGroupTotal& groupTotal);
// The five tenders of the group lowered by what exceeds `amount` (cash, card, qr, online, idgen).
sales::TenderMap buildRemainingPaymentMethodsForPaymentChange(const sales::FiscalGroup& sourceGroup, double amount);
// What is still unreturned of the group's lines, as single lines priced at their rest, up to `amount`.
sales::ProductList buildRemainingProductsForPaymentChange(const sales::Check& source,
                                                          const sales::FiscalGroup& sourceGroup, double amount);
// The lines of the correction when none are given.
sales::ProductList buildProductsForFiscalReturnCorrection(const sales::Check& check,
                                                          const sales::FiscalGroup& returnGroup);
// Books `amount` returned on the group, every group of its number, the check and the group's lines.
void applyFiscalReturnAmountToSourceCheck(sales::Check& source, sales::FiscalGroup& sourceGroup, double amount);

// The cashier named on the correction.
struct CorrectionCashier {
  QString name;
  std::optional<QString> inn;
};
// The "printFiscalCorrection" payload for `reg`, keys in the register's order
// (the Bluetooth address is the channel's to add). The source date is the
// receipt's local calendar date (correctionSourceDate); a sign of nine
// characters lost its leading zero on the way and gets it back.
Json fiscalReturnCorrectionPayload(const sales::PrinterDevice& reg, const sales::Check& source,
                                   const sales::FiscalGroup& returnGroup, const CorrectionCashier& cashier,
                                   const sales::ProductList& lines, const CalendarDate& date,
                                   const QString& sourceFiscalSign);

// Fills a new check as the correction check that re-pays `sourceGroup`: one
// group of the same unit and number, the remaining lines (or the group's lines
// at their list prices), the source's guest, table and discount fields.
void fillPaymentChangeCorrectionCheck(sales::Check& fresh, const sales::Check& source,
                                      const sales::FiscalGroup& sourceGroup,
                                      const std::optional<sales::ProductList>& remainingLines);

// ---- Steps with the terminal -------------------------------------------------

// What the correction needs of the payment screen.
struct CorrectionScreen {
  std::function<bool()> shown;                       // empty: always shown
  std::function<void(bool)> setPaymentInProgress;    // the busy flag
  std::function<void(const QString&)> showError;     // the error dialog
  std::function<void()> rebuild;                     // repaint after a printed correction
  bool acceptPaymentOption = false;                  // "Принять оплату" is on
  bool showAcceptPaymentOption = false;              // and the screen offers it
  const fiscal_registers::PrintingChannel* channel = nullptr;  // nullptr: the app's own
};

// Prints the return correction on the register of the group's unit. True
// when the return is done (also when nothing is to be printed); false after
// a refusal, which has been shown (a failed channel call shows nothing).
QCoro::Task<bool> printFiscalReturnCorrection(PaymentHost& host, std::shared_ptr<sales::Check> source,
                                              std::shared_ptr<sales::FiscalGroup> returnGroup,
                                              std::optional<sales::ProductList> lines, CorrectionScreen screen);
// The same behind the staff checks, holding the busy flag for the whole return.
QCoro::Task<bool> performFiscalReturnCorrection(PaymentHost& host, std::shared_ptr<sales::Check> source,
                                                std::shared_ptr<sales::FiscalGroup> returnGroup,
                                                std::optional<sales::ProductList> lines, CorrectionScreen screen);

struct PaymentChangeReturn {
  bool returned = false;
  double amount = 0;                             // returned by the correction
  std::optional<sales::ProductList> lines;       // the remaining lines, when part was returned before
};
// The return half of a payment change for `sourceGroup`: builds the return
// group, prints its correction, books the amount on `source` (changed in
// place) and queues MARK_CHECK_FISCAL_RETURNED with `fiscalCorrection` true.
// Nothing is booked unless the correction is done.
QCoro::Task<PaymentChangeReturn> returnPaymentForChange(PaymentHost& host, std::shared_ptr<sales::Check> source,
                                                        std::shared_ptr<sales::FiscalGroup> sourceGroup,
                                                        FiscalGroupTotal groupTotal, CorrectionScreen screen);

// The new correction check, created through the check store and filled; its only group is the working group.
QCoro::Task<std::shared_ptr<sales::Check>> createPaymentChangeCorrectionCheck(
    PaymentHost& host, std::shared_ptr<sales::Check> source, std::shared_ptr<sales::FiscalGroup> sourceGroup,
    std::optional<sales::ProductList> remainingLines);

// The correction fields of the screen for the new receipt of a payment change.
struct CorrectionSourceFields {
  QString fiscalSign;
  QString correctionType = QStringLiteral("0");
  bool correctionMode = true;
  bool fiscalSignEntered = false;
  bool correctionSourceSearching = false;
  std::shared_ptr<sales::Check> correctionSourceCheck;
  bool correctionSourceFound = false;
};
// None unless a payment change with an active group. `findByFiscalSign`
// gives the local check carrying a sign (may be empty: `source` when it carries it).
using LocalCheckByFiscalSign = std::function<std::shared_ptr<sales::Check>(const QString& fiscalSign)>;
std::optional<CorrectionSourceFields> preparePaymentChangeCorrectionSource(
    const LocalCheckByFiscalSign& findByFiscalSign, const std::shared_ptr<sales::Check>& source,
    bool paymentMethodChange, const std::shared_ptr<sales::FiscalGroup>& activeGroup);

// Connects the payment-change side to the payment screen's state: the
// correction check of a group, the correction fields, the correction keys of
// the new receipt.
void installPaymentChange(PaymentPageState& state, LocalCheckByFiscalSign findByFiscalSign = {},
                          const fiscal_registers::PrintingChannel* channel = nullptr);

}  // namespace zelmora::payment
