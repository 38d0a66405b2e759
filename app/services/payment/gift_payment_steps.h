#pragma once
// The gift-certificate steps of the pay action: the attempt stored before the
// cloud hears of it, the "reserve" request with the question about an earlier
// card attempt, "start_bank" before the card part, and the queued
// cancellation. Every state change is stored before the cloud call that
// depends on it, so a terminal that stops in between finds the attempt again.

#include "records/fiscal_group.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

#include <functional>
#include <memory>

namespace zelmora {
namespace queue {
class GiftCertificatesRepository;
}
namespace sales {
class Check;
}
}  // namespace zelmora

namespace zelmora::payment {

class PaymentHost;
class PaymentPageState;

// The body of a gift `action` for the group's reservation.
Json giftRequest(const sales::Check& check, const sales::FiscalGroup& group, const QString& action);
// "reserve": the same plus the guest, the gift share, the group's paid total and its lines.
Json giftReserveRequest(const sales::Check& check, const sales::FiscalGroup& group, qint64 giftCents);

// Stores the attempt: a copy of `check` whose group shows the reservation but
// no payment, keeping the stored copy's closing time and operation number.
// Answers the stored copy.
QCoro::Task<std::shared_ptr<sales::Check>> saveGiftAttempt(PaymentHost& host, std::shared_ptr<sales::Check> check,
                                                           std::shared_ptr<sales::FiscalGroup> group);

// Marks the stored group as waiting for its reservation to be cancelled and
// starts the cancellation run (not awaited; `repository` null: the model's).
// Answers the stored check afterwards, or null when nothing was queued or
// there is no stored check.
QCoro::Task<std::shared_ptr<sales::Check>> queueGiftCancellation(PaymentHost& host,
                                                                 std::shared_ptr<sales::Check> check,
                                                                 std::shared_ptr<sales::FiscalGroup> group,
                                                                 queue::GiftCertificatesRepository* repository);

// The question put to the cashier when an earlier card attempt may have gone through.
inline constexpr const char* giftBankQuestionTitle = "Проверьте банковскую оплату";
inline constexpr const char* giftBankQuestionText =
    "Предыдущая попытка не завершена. Проверьте результат на банковском терминале перед продолжением.";
inline constexpr const char* giftBankWentThroughText = "Оплата прошла";
inline constexpr const char* giftBankFailedText = "Оплата не прошла";
inline constexpr const char* giftBankCloseText = "Закрыть";
enum class GiftBankAnswer { paymentWentThrough, paymentFailed, close };

inline constexpr const char* giftAlreadySettledText =
    "Эта оплата уже подтверждена. Обновите чек из облака. Повторная оплата не требуется.";
inline constexpr const char* giftStepFailedPrefix = "Не удалось завершить оплату: ";

// One run of the gift step on the working check; the group already carries
// its gift share (`giftCertificateCents`, part of "prepaid") and its tenders.
struct GiftReservationStep {
  PaymentHost* host = nullptr;
  queue::GiftCertificatesRepository* repository = nullptr;  // the screen's
  QString apiHost;
  std::shared_ptr<sales::Check> check;
  std::shared_ptr<sales::FiscalGroup> group;  // the working check's own group
  qint64 giftCents = 0;
  bool withBankTerminal = false;
  sales::TenderMap enteredTenders;  // every screen tender → its amount, the split brought back after a bank stop
  // Answers the bank-result question (a dialog of the screen); no answer counts as close.
  std::function<QCoro::Task<GiftBankAnswer>()> askBankResult;
  // A stored attempt or cancellation: the screen takes a copy of it and repaints.
  std::function<void(std::shared_ptr<sales::Check> stored)> stored;
  // Puts back the tenders and paid total the run wrote, before a cancellation is queued.
  std::function<void()> restoreTenders;
};

enum class GiftStepOutcome {
  proceed,          // on to the bank step or the commit
  approvedEarlier,  // the cashier says the earlier card attempt went through: commit as approved
  closed,           // the cashier closed the question: the run ends, the gift fields stay
  failed,           // `errorText` is shown; the tenders are put back
};
struct GiftStepResult {
  GiftStepOutcome outcome = GiftStepOutcome::proceed;
  QString errorText;
  bool cancellationQueued = false;
};

QCoro::Task<GiftStepResult> runGiftReservation(GiftReservationStep step);

// The group of the screen's working copy that the active group stands for
// (first of its number); null without an active group or a match. While its
// bank step is open the tenders take no input; while its cancellation is
// pending the screen reloads the check on every repaint.
std::shared_ptr<sales::FiscalGroup> giftGroup(const PaymentPageState& state);

// Connects the gift side to the payment screen's state: the gift share, the
// fixed certificate tender, the gift step of the pay action and the queued
// cancellation. The requests go through the state's `giftRepository`.
void installGiftPayment(PaymentPageState& state);

}  // namespace zelmora::payment
