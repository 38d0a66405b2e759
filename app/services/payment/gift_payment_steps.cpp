/*
 * Reserves a gift certificate's share of a fiscal group before payment and connects that procedure
 * to the payment screen. runGiftReservation stores the attempt locally, asks the server to
 * reserve, settles any earlier bank payment of unknown result with the cashier, and marks the
 * start of a new one. On failure it restores the tenders and, if no bank payment may be open,
 * queues a cancellation. The local store and the server are kept in step by saving before sending,
 * under one request id per group. installGiftPayment fills the screen's seam with functions that
 * call these steps and show the stored check again.
 */
#include "services/payment/gift_payment_steps.h"

#include "records/check.h"
#include "records/payment_method.h"
#include "records/product.h"
#include "services/payment/gift_payment.h"
#include "services/payment/payment_host.h"
#include "services/payment/payment_page_state.h"
#include "services/pricing/pricing_engine.h"
#include "services/queue/gift_certificates_repository.h"
#include "utils/error_text.h"
#include "utils/technical_name.h"

#include <nlohmann/json.hpp>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <utility>

namespace zelmora::payment {

namespace {

// Returns the check's own group object, so changes through it reach that check. Null entries are
// skipped.
std::shared_ptr<sales::FiscalGroup> giftGroupOf(const sales::Check& check, const sales::Number& number) {
  for (const auto& g : check.fiscalGroups)
    if (g && g->fiscalGroupNumber == number) return g;
  return nullptr;
}

}  // namespace

// The common body of the gift requests. `requestId` ties them to one attempt and is null until
// runGiftReservation has assigned it.
Json giftRequest(const sales::Check& check, const sales::FiscalGroup& group, const QString& action) {
  Json body = Json::object();
  body["action"] = u8(action);
  body["checkTechnicalName"] = u8(check.checkTechnicalName);
  body["fiscalGroupNumber"] = group.fiscalGroupNumber.toJson();
  body["requestId"] = textOrNull(group.giftRedemptionRequestId);
  return body;
}

Json giftReserveRequest(const sales::Check& check, const sales::FiscalGroup& group, qint64 giftCents) {
  Json body = giftRequest(check, group, QStringLiteral("reserve"));
  body["clientId"] = textOrNull(check.clientId);
  body["amountCents"] = giftCents;
  // The total comes from the group's `paidTotal`, which must therefore be filled in before the
  // reservation; a missing one is sent as 0.
  body["totalCents"] = toPaymentCents(group.paidTotal);
  Json products = Json::array();
  for (const auto& line : check.productsOrdered) {
    // Just this group's lines are listed; lines without a group number are left out.
    if (!line || !line->fiscalGroupNumber || !(*line->fiscalGroupNumber == group.fiscalGroupNumber)) continue;
    Json item = Json::object();
    item["realId"] = textOrNull(line->realId);
    item["giftCertificate"] = line->isGiftCertificate();
    products.push_back(std::move(item));
  }
  body["products"] = std::move(products);
  return body;
}

QCoro::Task<std::shared_ptr<sales::Check>> saveGiftAttempt(PaymentHost& host, std::shared_ptr<sales::Check> check,
                                                           std::shared_ptr<sales::FiscalGroup> group) {
  // Changes go into a copy because `check` and `group` are still needed with their amounts:
  // giftReserveRequest reads `paidTotal` after this save. This relies on makeCopy() giving the
  // copy fiscal groups of its own.
  std::shared_ptr<sales::Check> copy = check->makeCopy();
  const std::shared_ptr<sales::Check> stored = host.localCheck(check->checkTechnicalName);
  // Closing time and operation number come from the stored check, so saving an attempt neither
  // closes the check nor counts an operation. If nothing is stored yet, the closing time is
  // cleared.
  if (stored) {
    copy->closedDateTime = stored->closedDateTime;
    copy->checkOperationNumber = stored->checkOperationNumber ? stored->checkOperationNumber : check->checkOperationNumber;
  } else {
    copy->closedDateTime.reset();
  }
  if (const auto own = giftGroupOf(*copy, group->fiscalGroupNumber)) {
    // The stored attempt shows the reservation, never a payment.
    own->paidTotal.reset();
    own->paymentMethods.reset();
    own->appliedCertificate.reset();
  }
  // Recomputed after the reset above, so the attempted group's amount is not counted as paid.
  copy->checkPaidTotal = sales::Number(pricing::PricingEngine::getCheckPaidTotalFromFiscalGroups(*copy));
  QCoro::Task<void> storing = host.updateInLocalChecks(copy);
  co_await std::move(storing);
  // The caller gets another copy, separate from the object handed to the store.
  co_return copy->makeCopy();
}

QCoro::Task<std::shared_ptr<sales::Check>> queueGiftCancellation(PaymentHost& host,
                                                                 std::shared_ptr<sales::Check> check,
                                                                 std::shared_ptr<sales::FiscalGroup> group,
                                                                 queue::GiftCertificatesRepository* repository) {
  // Online orders and groups without a request id have nothing to cancel here; the null result
  // tells the caller that there is no check to show.
  if (check->onlineOrderId || !group->giftRedemptionRequestId) co_return std::shared_ptr<sales::Check>();
  const QString name = check->checkTechnicalName;
  QCoro::Task<void> marking =
      host.queueGiftPaymentCancellation(name, group->fiscalGroupNumber, *group->giftRedemptionRequestId);
  // The cancellation is recorded before it is attempted, so it stays queued if the run below does
  // not get through. The check is read after that, to return its state with the mark made.
  co_await std::move(marking);
  const std::shared_ptr<sales::Check> stored = host.localCheck(name);
  // Started, not awaited: the run goes on by itself and every small pass retries it.
  QCoro::Task<void> resuming = host.resumeGiftPaymentCancellations(repository);
  co_return stored ? stored->makeCopy() : std::shared_ptr<sales::Check>();
}

// `step` is taken by value and lives in the coroutine's frame, which keeps the references and the
// two lambdas below valid across each co_await.
QCoro::Task<GiftStepResult> runGiftReservation(GiftReservationStep step) {
  PaymentHost& host = *step.host;
  sales::FiscalGroup& group = *step.group;
  // Remembered before the flag changes further down. A bank payment pending from an earlier
  // attempt may have taken the money, so an error must not cancel the reservation until the
  // cashier has said it failed.
  const bool bankPendingAtStart = group.giftBankPending;
  bool cancelOnError = !bankPendingAtStart;
  queue::GiftCertificatesRepository& repository = *step.repository;
  const auto storeAttempt = [&]() -> QCoro::Task<void> {
    QCoro::Task<std::shared_ptr<sales::Check>> saving = saveGiftAttempt(host, step.check, step.group);
    std::shared_ptr<sales::Check> saved = co_await std::move(saving);
    if (step.stored) step.stored(saved);
  };
  const auto send = [&](Json body) -> QCoro::Task<Json> {
    QCoro::Task<Json> asking = repository.request(step.apiHost, std::move(body));
    co_return co_await std::move(asking);
  };

  GiftStepResult result;
  QString failure;
  try {
    // An id left from an earlier attempt is used again, so a repeat refers to the same reservation
    // instead of opening a second one.
    if (!group.giftRedemptionRequestId) group.giftRedemptionRequestId = uuidV4();
    // While a bank payment is pending the tenders saved with it are kept; those now on the screen
    // may differ.
    if (!bankPendingAtStart) group.giftPendingPaymentMethods = step.enteredTenders;
    // Stored before the first request, so that after a lost reply or a restart the local check
    // still knows the request id.
    QCoro::Task<void> firstStore = storeAttempt();
    co_await std::move(firstStore);
    if (PaymentPageState::paymentStepHook) PaymentPageState::paymentStepHook(QStringLiteral("giftAttemptStored"));
    QCoro::Task<Json> reserving = send(giftReserveRequest(*step.check, group, step.giftCents));
    const Json answer = co_await std::move(reserving);
    // A reply that is no object or has no text "state" gives an empty text. That matches neither
    // state below, and the step goes on as with a new reservation.
    const Json* state = answer.is_object() ? json::member(answer, "state") : nullptr;
    const QString stateText = state && state->is_string() ? qs(state->get<std::string>()) : QString();
    if (stateText == QLatin1String("settled")) {
      // Cleared before the throw, since the failure path below would otherwise queue the
      // cancellation of a payment already settled.
      cancelOnError = false;
      throw GiftPaymentRuleError(QString::fromUtf8(giftAlreadySettledText));
    }
    // Either the local flag or the server's "collecting" is enough to doubt the bank result, and
    // from here an error no longer cancels.
    if (bankPendingAtStart || stateText == QLatin1String("collecting")) {
      cancelOnError = false;
      // Closing is the default, so with no way to ask, neither success nor failure of the payment
      // is assumed.
      GiftBankAnswer choice = GiftBankAnswer::close;
      if (step.askBankResult) {
        QCoro::Task<GiftBankAnswer> asking = step.askBankResult();
        choice = co_await std::move(asking);
      }
      if (choice == GiftBankAnswer::close) {
        // Nothing is cancelled or cleared here: a pending flag stays set and the next attempt asks
        // again.
        result.outcome = GiftStepOutcome::closed;
        co_return result;
      }
      if (choice == GiftBankAnswer::paymentWentThrough) {
        result.outcome = GiftStepOutcome::approvedEarlier;
        co_return result;
      }
      // The server hears of the decline before the local flag is cleared and stored. If the
      // request throws, the flag stays set and no cancellation is queued. Once both are done an
      // error may cancel again, and the step continues to a new bank payment if one is wanted.
      QCoro::Task<Json> declining = send(giftRequest(*step.check, group, QStringLiteral("declined")));
      co_await std::move(declining);
      group.giftBankPending = false;
      QCoro::Task<void> againStore = storeAttempt();
      co_await std::move(againStore);
      cancelOnError = true;
    }
    // The flag is stored before "start_bank" goes out. A restart between the two leaves it set, so
    // the cashier is asked about the result instead of being charged blindly again.
    if (step.withBankTerminal) {
      group.giftBankPending = true;
      QCoro::Task<void> bankStore = storeAttempt();
      co_await std::move(bankStore);
      QCoro::Task<Json> starting = send(giftRequest(*step.check, group, QStringLiteral("start_bank")));
      co_await std::move(starting);
    }
    co_return result;
  } catch (const GiftPaymentRuleError& e) {
    failure = e.message();
  } catch (const queue::GiftPaymentError& e) {
    failure = e.message();
  } catch (...) {
    failure = errorText(std::current_exception());
  }
  // The cleanup stands after the handlers because C++ does not allow co_await inside a catch
  // block; they just collect the text.
  if (step.restoreTenders) step.restoreTenders();
  if (cancelOnError) {
    // The cancellation run outlives this screen: it takes the terminal's own repository.
    QCoro::Task<std::shared_ptr<sales::Check>> cancelling =
        queueGiftCancellation(host, step.check, step.group, nullptr);
    std::shared_ptr<sales::Check> stored = co_await std::move(cancelling);
    result.cancellationQueued = true;
    // A null result, as when there was nothing to cancel, leaves the screen's check as it is.
    if (stored && step.stored) step.stored(stored);
  }
  result.outcome = GiftStepOutcome::failed;
  result.errorText = QString::fromUtf8(giftStepFailedPrefix) + failure;
  co_return result;
}

namespace {

// The screen's own repository, made on first use; the seams share it.
struct GiftSide {
  std::unique_ptr<queue::GiftCertificatesRepository> repository;
  queue::GiftCertificatesRepository& giftRepository() {
    if (!repository) repository = std::make_unique<queue::GiftCertificatesRepository>();
    return *repository;
  }
};

// Decided by the previewed check and not by a tender the cashier picked: outside advance mode, not
// an online order, and with a gift amount above 0.
bool giftTerminalSelected(const PaymentPageState& state) {
  const auto& preview = state.paymentPreviewCheck;
  return !state.advanceMode() && preview && !preview->onlineOrderId && preview->appliedGiftCents > 0;
}

// The screen takes a copy of a stored attempt or cancellation and repaints.
void giftShowStored(PaymentPageState& state, const std::shared_ptr<sales::Check>& stored) {
  if (!state.mounted() || !stored) return;
  // The number is noted first because the new copy brings its own group objects. The active group
  // is then looked up in that copy; keeping the old pointer would leave the screen editing a group
  // of the replaced check. If the number is not found, no group is active.
  const std::optional<sales::Number> active =
      state.activeFiscalGroup ? std::optional<sales::Number>(state.activeFiscalGroup->fiscalGroupNumber) : std::nullopt;
  state.paymentPreviewCheck = stored->makeCopy();
  state.activeFiscalGroup.reset();
  if (active) state.activeFiscalGroup = giftGroupOf(*state.paymentPreviewCheck, *active);
  state.setState();
}

void giftBusyOff(PaymentPageState& state) {
  if (!state.mounted()) return;
  state.paymentInProgress = false;
  state.setState();
}

}  // namespace

// Looks the active group up by number in the preview check, so the result belongs to that check
// even if `activeFiscalGroup` points to another copy. Null without either of them.
std::shared_ptr<sales::FiscalGroup> giftGroup(const PaymentPageState& state) {
  if (!state.activeFiscalGroup || !state.paymentPreviewCheck) return nullptr;
  return giftGroupOf(*state.paymentPreviewCheck, state.activeFiscalGroup->fiscalGroupNumber);
}

// The functions capture the screen by pointer and read its state when called, so later changes of
// the preview check, reservation or payment methods are taken into account.
void installGiftPayment(PaymentPageState& state) {
  PaymentPageState* screen = &state;
  auto side = std::make_shared<GiftSide>();
  PaymentGiftSeam& seam = state.giftSeam;

  seam.reservationPrepaymentCents = [screen](const sales::FiscalGroup& group) -> qint64 {
    const auto& preview = screen->paymentPreviewCheck;
    // Without a linked reservation or a preview check there is no prepayment to take off the
    // group's capacity.
    if (!screen->paymentReservation || !preview) return 0;
    const qint64 totalCents =
        toPaymentCents(std::optional<double>(screen->getFiscalGroupTotalNum(*preview, group)));
    qint64 sum = 0;
    for (const auto& entry : screen->host().prepaymentsForCheck(*screen->paymentReservation, *preview, group, totalCents))
      sum += entry.second;
    return sum;
  };
  seam.getGiftPaymentCents = [screen](const sales::Check& check, const sales::FiscalGroup& group) -> qint64 {
    GiftShareInputs inputs;
    inputs.groupTotal = [screen](const sales::Check& c, const sales::FiscalGroup& g) {
      return screen->getFiscalGroupTotalNum(c, g);
    };
    // Passed along so that money prepaid with the reservation lowers what the certificate can
    // cover in getGiftPaymentCents.
    inputs.reservationPrepaymentCents = screen->giftSeam.reservationPrepaymentCents;
    try {
      return getGiftPaymentCents(check, group, inputs);
    } catch (const GiftPaymentRuleError&) {
      // Only an online order's amount can be out of place; such a group gets no share.
      return 0;
    }
  };
  seam.terminalGiftCertificateSelected = [screen] { return giftTerminalSelected(*screen); };
  // The "idgen" method is fixed just while the previewed check carries a gift amount; otherwise it
  // is like the others.
  seam.isFixedGiftMethod = [screen](const sales::PaymentMethod& method) {
    return giftTerminalSelected(*screen) && method.technicalName == QLatin1String("idgen");
  };
  seam.restoreCertificateTender = [screen] {
    if (!giftTerminalSelected(*screen) || !screen->activeFiscalGroup) return;
    // The share is computed anew and overwrites the amount on "idgen", converted from cents to
    // currency units: 12345 becomes 123.45.
    const qint64 cents = screen->giftSeam.getGiftPaymentCents(*screen->paymentPreviewCheck, *screen->activeFiscalGroup);
    for (const auto& method : screen->paymentMethods)
      if (method && method->technicalName == QLatin1String("idgen"))
        method->appliedAmount = sales::Number(double(cents) / 100.0);
  };
  seam.queueGiftCancellation = [screen](CheckPtr check, FiscalGroupPtr group) -> QCoro::Task<void> {
    // The frame's own copy: the seam, and this lambda with it, may go with the screen.
    const QPointer<PaymentPageState> state(screen);
    // The background run uses the terminal's own repository: it may outlive the screen.
    QCoro::Task<std::shared_ptr<sales::Check>> queueing = queueGiftCancellation(state->host(), check, group, nullptr);
    std::shared_ptr<sales::Check> stored = co_await std::move(queueing);
    // The QPointer turns null when the screen is destroyed, so a cancellation that finishes later
    // does not touch it.
    if (state) giftShowStored(*state, stored);
  };
  // Gathers the screen's data into a GiftReservationStep, runs it and translates its outcome:
  // `goOn` lets the payment continue, `done` means that nothing is left for the caller to do.
  seam.payAttempt = [screen, side](GiftAttempt attempt) -> QCoro::Task<GiftAttemptOutcome> {
    // The frame's own copy: the seam, and this lambda with it, may go with the screen.
    const QPointer<PaymentPageState> state(screen);
    GiftReservationStep step;
    step.host = &screen->host();
    step.repository = &side->giftRepository();
    step.apiHost = screen->host().mobileApiHost().value_or(QString());
    step.check = attempt.check;
    step.group = attempt.group;
    step.giftCents = attempt.giftCents;
    step.withBankTerminal = attempt.bankTerminal != nullptr;
    // Every method is recorded, those without an amount as 0, so the saved set describes the whole
    // tender entry.
    for (const auto& method : screen->paymentMethods)
      if (method) step.enteredTenders.set(method->technicalName, method->appliedAmount.value_or(sales::Number(0)));
    step.askBankResult = [screen]() -> QCoro::Task<GiftBankAnswer> {
      // With no dialog or an unmounted screen the answer is `close`, which leaves the bank
      // question open. Answers other than paid and not paid end the same way.
      if (!screen->ui.askBankResult || !screen->mounted()) co_return GiftBankAnswer::close;
      QCoro::Task<BankResultAnswer> asking = screen->ui.askBankResult(QString::fromUtf8(giftBankQuestionTitle),
                                                                      QString::fromUtf8(giftBankQuestionText));
      const BankResultAnswer answer = co_await std::move(asking);
      if (answer == BankResultAnswer::paid) co_return GiftBankAnswer::paymentWentThrough;
      if (answer == BankResultAnswer::notPaid) co_return GiftBankAnswer::paymentFailed;
      co_return GiftBankAnswer::close;
    };
    step.stored = [state](std::shared_ptr<sales::Check> stored) {
      if (state) giftShowStored(*state, stored);
    };
    step.restoreTenders = attempt.restoreSavedTenderState;

    QCoro::Task<GiftStepResult> running = runGiftReservation(std::move(step));
    const GiftStepResult result = co_await std::move(running);
    // The screen may have gone during the wait; its state must not be used past this point without
    // this test.
    if (!state) co_return GiftAttemptOutcome::done;
    switch (result.outcome) {
      case GiftStepOutcome::proceed:
        co_return GiftAttemptOutcome::goOn;
      case GiftStepOutcome::approvedEarlier: {
        CommitOptions options;
        options.certificateAmount = attempt.certificateAmount;
        // The bank took the money in an earlier attempt, so the commit is told that it is approved
        // and goes ahead without another reservation step.
        options.bankPaymentApproved = true;
        QCoro::Task<bool> committing = state->payCheckAfterBankPaymentOrWithoutIt(attempt.check, attempt.group, options);
        co_await std::move(committing);
        co_return GiftAttemptOutcome::done;
      }
      case GiftStepOutcome::closed:
        // The cashier closed the question, so the screen becomes usable again without an error
        // message.
        giftBusyOff(*state);
        co_return GiftAttemptOutcome::done;
      case GiftStepOutcome::failed:
        break;
    }
    // The busy state ends before the dialog is awaited, so the screen does not stay blocked until
    // the message is dismissed.
    giftBusyOff(*state);
    if (state->mounted() && state->ui.showErrorDialog) {
      QCoro::Task<void> showing = state->ui.showErrorDialog(result.errorText);
      co_await std::move(showing);
    }
    co_return GiftAttemptOutcome::done;
  };
}

}  // namespace zelmora::payment
