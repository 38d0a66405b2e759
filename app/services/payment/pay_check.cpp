// The pay action: refusals, the relay-box recovery, tenders into the fiscal
// group, the line/payment check and the bank step.

#include "services/payment/payment_page_state.h"
#include "services/payment/payment_texts.h"

#include "records/business_unit.h"
#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/payment_method.h"
#include "records/printer_device.h"
#include "records/staff_member.h"
#include "services/bank/trellion_payment_recovery.h"
#include "services/pricing/pricing_error.h"
#include "utils/money.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QPointer>

#include <cmath>
#include <stdexcept>

namespace zelmora::payment {

// The group's tenders before the pay action wrote them; put back at most once, never after approval.
struct SavedTenderState {
  // The same group object the pay action writes to, so `restore()` undoes the tenders in place.
  // The struct is shared by the run, the gift attempt and the bank sheet's callbacks, which all
  // see the same two flags.
  FiscalGroupPtr group;
  std::optional<sales::TenderMap> paymentMethods;
  std::optional<sales::Number> paidTotal;
  bool approved = false;
  bool restored = false;
  // A UI step that the commit hands over while the bank sheet is still open. The sheet's `closed`
  // callback takes it and runs it after the next frame.
  std::function<void()> deferredUiAction;

  // The sheet's `failed` and `closed` callbacks both call this, and so can the gift attempt.
  // `restored` makes later calls do nothing, so they cannot overwrite tenders entered after the
  // first one. Only the tender map and the paid total go back; the gift share and the reservation
  // prepayments stay as written.
  void restore() {
    if (approved || restored) return;
    restored = true;
    group->paymentMethods = paymentMethods;
    group->paidTotal = paidTotal;
  }
};

// A `PricingError` carries its own text for the cashier. For other exceptions `what()` is read as
// UTF-8, so messages thrown as Cyrillic literals stay readable.
QString exceptionText(const std::exception& e) {
  if (const auto* pricing = dynamic_cast<const pricing::PricingError*>(&e)) return pricing->userText();
  return QString::fromUtf8(e.what());
}

// Returns the check's own group, not a copy, so changes made through the pointer land in `check`.
// Null entries are skipped, the first match wins, and callers must handle null.
FiscalGroupPtr groupOfCheck(const sales::Check& check, const sales::Number& number) {
  for (const auto& group : check.fiscalGroups)
    if (group && group->fiscalGroupNumber == number) return group;
  return nullptr;
}

namespace {

// An amount that cannot be converted to cents counts as 0 here instead of raising an error.
qint64 unitsToCents(double units) { return money::toCents(units).value_or(0); }

// Each tender is converted to cents before adding, so the sum is an integer sum without
// floating-point drift. An absent map gives 0.
qint64 tenderCents(const std::optional<sales::TenderMap>& tenders) {
  qint64 cents = 0;
  if (tenders)
    for (const auto& [name, amount] : *tenders) cents += unitsToCents(amount.toDouble());
  return cents;
}

// Rebuilds the check from the snapshot inside a recovery record. Gives null when the record has no
// "check" object; an "_id" that is not a string is treated as absent.
CheckPtr checkFromRelayRecord(const Json& record) {
  const Json* check = record.is_object() ? json::member(record, "check") : nullptr;
  if (!check || !check->is_object()) return nullptr;
  std::optional<QString> id;
  if (const Json* idValue = json::member(*check, "_id"); idValue && idValue->is_string()) id = qs(idValue->get<std::string>());
  return sales::Check::fromJson(*check, id);
}

QString recordSessionId(const Json& record) {
  const Json* session = record.is_object() ? json::member(record, "sessionId") : nullptr;
  return session && session->is_string() ? qs(session->get<std::string>()) : QString();
}

}  // namespace

// The stored check is preferred to the screen's, and the run gets a copy, so the tenders it writes
// do not touch the stored object. The task is started but not awaited; `payCheck` catches
// exceptions itself, so none is lost.
void PaymentPageState::startPayment() {
  if (!activeFiscalGroup) return;
  const QString name = _inputs.check->checkTechnicalName;
  CheckPtr stored = _host.localCheck(name);
  CheckPtr copy = stored ? stored->makeCopy() : _inputs.check->makeCopy();
  FiscalGroupPtr group = groupOfCheck(*copy, activeFiscalGroup->fiscalGroupNumber);
  if (!group) {
    _busyOff();
    return;
  }
  auto run = payCheck(copy, group);
  Q_UNUSED(run);
}

// Looks for a card payment that was booked in the stored check while this screen was open, and
// finishes it as approved. Returns true when it has taken the screen over; false leaves the state
// as it was.
bool PaymentPageState::finishRelayPaymentBookedMeanwhile() {
  if (paymentInProgress || advanceMode() || paymentMethodChange()) return false;
  CheckPtr stored = _host.localCheck(_inputs.check->checkTechnicalName);
  if (!stored) return false;
  CheckPtr check = stored->makeCopy();
  FiscalGroupPtr booked;
  for (const auto& group : check->fiscalGroups) {
    // A group qualifies when it is paid, not yet printed, has a bank RRN and a card tender above
    // 0. With paid total 500, card 500 and an RRN it is picked; a group paid with 500 in cash is
    // passed over.
    if (!group || !group->paidTotal || group->fiscalPrinted.value_or(false) || !group->bankPaymentRRN) continue;
    const sales::Number* card = group->paymentMethods ? group->paymentMethods->find(QStringLiteral("card")) : nullptr;
    if (card && card->toDouble() > 0) {
      booked = group;
      break;
    }
  }
  if (!booked) return false;
  paymentPending = false;
  paymentInProgress = true;
  activeFiscalGroup = booked;
  fiscalizationEnabled = booked->fiscalization.value_or(true);
  setState();
  // The coroutine takes everything as parameters and captures nothing. Parameters are moved into
  // the coroutine's own frame, while captures would live in the lambda object, which is gone once
  // this method returns.
  auto finish = [](QPointer<PaymentPageState> self, CheckPtr check, FiscalGroupPtr group) -> QCoro::Task<void> {
    if (!self) co_return;
    // Shares ownership of the page state until the coroutine ends, so the commit cannot lose its
    // object while suspended.
    const std::shared_ptr<PaymentPageState> keep = self->weak_from_this().lock();
    CommitOptions options;
    options.bankPaymentApproved = true;
    // The group already carries its payment in the stored check, so the commit is told not only
    // that the bank approved but also that the payment is booked.
    options.paymentAlreadyCommitted = true;
    try {
      auto finishing = self->payCheckAfterBankPaymentOrWithoutIt(std::move(check), std::move(group), options);
      co_await std::move(finishing);
    } catch (const std::exception& e) {
      if (!self) co_return;
      self->_busyOff();
      self->_showError(QStringLiteral("Ошибка во время оплаты: ") + exceptionText(e));
    }
  };
  auto run = finish(QPointer<PaymentPageState>(this), std::move(check), std::move(booked));
  Q_UNUSED(run);
  return true;
}

// The busy, loading and error states block every mode. Advance mode then skips the paid and
// printed tests, which otherwise keep a settled group from being offered for payment again.
bool PaymentPageState::payControlEnabled() const {
  if (paymentInProgress || reservationLoading || calculationError || checkIssue || paymentPending) return false;
  if (!activeFiscalGroup) return false;
  if (advanceMode()) return true;
  return !activeFiscalGroup->paidTotal && !activeFiscalGroup->fiscalPrinted.value_or(false);
}

// Wraps the whole run so that an exception from any step releases the busy state and is shown.
// `self` is tested first, because the handler touches members and the page may have been destroyed
// during an await.
QCoro::Task<void> PaymentPageState::payCheck(CheckPtr check, FiscalGroupPtr group) {
  const std::shared_ptr<PaymentPageState> keep = weak_from_this().lock();
  QPointer<PaymentPageState> self(this);
  try {
    auto run = _payCheck(std::move(check), std::move(group));
    co_await std::move(run);
  } catch (const std::exception& e) {
    if (!self) co_return;
    _busyOff();
    _showError(QStringLiteral("Ошибка во время оплаты: ") + exceptionText(e));
  }
}

// Runs the numbered steps in order, and each refusal ends the run. `working` and `workingGroup`
// may be replaced several times on the way, so later steps must use them and not the parameters.
QCoro::Task<void> PaymentPageState::_payCheck(CheckPtr check, FiscalGroupPtr group) {
  QPointer<PaymentPageState> self(this);
  // `busyOff` is false just for a check issue; the other refusals release the busy state before
  // showing their text.
  auto refuse = [this](const QString& text, bool busyOff) {
    if (busyOff) _busyOff();
    _showError(text);
  };
  CheckPtr working = check;
  FiscalGroupPtr workingGroup = group;
  // Kept by value because the check is replaced by fresh copies below, and the group has to be
  // found again in each of them.
  const sales::Number number = group->fiscalGroupNumber;

  // 1. A gift cancellation still on its way.
  if (group->giftCancellationPending) {
    // The cancellation run is awaited and the check is then read again from the store, since the
    // copy passed in would still show the old pending flag. If the flag is still set, or the group
    // is gone, the payment is refused.
    auto resuming = _host.resumeGiftPaymentCancellations(nullptr);
    co_await std::move(resuming);
    // The page can be destroyed or disposed while a step is suspended, so this test comes before
    // members are touched again.
    if (!self || _disposed) co_return;
    CheckPtr stored = _host.localCheck(check->checkTechnicalName);
    working = stored ? stored->makeCopy() : check->makeCopy();
    workingGroup = groupOfCheck(*working, number);
    if (!workingGroup || workingGroup->giftCancellationPending) {
      refuse(texts::giftCancellationPending(), true);
      co_return;
    }
  }

  // 2. Certificates cannot be corrected.
  if ((paymentMethodChange() || correctionMode) &&
      (workingGroup->giftCertificateCents > 0 || working->appliedGiftCents > 0)) {
    refuse(texts::certificateWithCorrection(), true);
    co_return;
  }

  // 3. Relay-box recovery.
  CheckPtr correctionCheck;
  if (paymentMethodChange()) {
    // A correction check made by an earlier attempt for this group is reused, so trying again
    // after a refusal or a declined card does not ask for a second one.
    auto it = correctionChecks.find(number.toDouble());
    if (it != correctionChecks.end()) correctionCheck = it->second;
  }
  // In a payment change the new money belongs to the correction check, so the recovery records are
  // looked up under its name once it exists.
  const QString nameInQuestion = correctionCheck ? correctionCheck->checkTechnicalName : working->checkTechnicalName;
  bank::TrellionPaymentRecovery& recovery = _host.trellionPaymentRecovery();
  // While a relay payment for this check is unsettled, no new one may start. The recovery is set
  // going without waiting for it, and the run ends before any tender is written.
  if (_host.isCheckPaymentPending(nameInQuestion)) {
    auto resuming = recovery.resumePending();
    Q_UNUSED(resuming);
    co_return;
  }
  // A payment change accepts a committed record only when its correction check is known. Without
  // one, the name in question is still the original check's, and its record would describe the old
  // payment rather than the new one.
  if (std::optional<Json> committed = recovery.committedGroup(nameInQuestion, number.toJson());
      committed && (!paymentMethodChange() || correctionCheck)) {
    CheckPtr stored = _host.localCheck(nameInQuestion);
    // The stored check is used first; the snapshot in the record serves only when the check is not
    // stored locally.
    CheckPtr recovered = stored ? stored->makeCopy() : checkFromRelayRecord(*committed);
    FiscalGroupPtr recoveredGroup = recovered ? groupOfCheck(*recovered, number) : nullptr;
    if (!recoveredGroup) {
      refuse(texts::paymentRecordUnreadable(), true);
      co_return;
    }
    fiscalizationEnabled = recoveredGroup->fiscalization.value_or(true);
    CommitOptions options;
    options.bankPaymentApproved = true;
    options.paymentAlreadyCommitted = true;
    auto finishing = payCheckAfterBankPaymentOrWithoutIt(recovered, recoveredGroup, options);
    co_await std::move(finishing);
    // The record is forgotten after the commit has returned. If the commit throws, this line is
    // not reached and the record is still there for the next attempt.
    auto forgetting = recovery.forget(recordSessionId(*committed));
    co_await std::move(forgetting);
    co_return;
  }

  // A card purchase the bank terminal's journal holds for this group is settled
  // through that operation, at its amount, before anything else is taken.
  std::optional<HeldCardOperation> held = paymentMethodChange() ? std::nullopt : findHeldCardOperation(nameInQuestion);
  // An operation held for another group of the same check does not concern this payment.
  if (held && !(held->fiscalGroupNumber == number)) held.reset();
  if (held) {
    applyHeldCardOperation();
    setState();
  }

  // A committed group is never paid again.
  if (!paymentMethodChange()) {
    // The store is asked again because `working` is a copy taken earlier and would not show a
    // payment committed since then.
    CheckPtr stored = _host.localCheck(working->checkTechnicalName);
    FiscalGroupPtr storedGroup = stored ? groupOfCheck(*stored, number) : nullptr;
    if (storedGroup && storedGroup->paidTotal) {
      refuse(texts::groupAlreadyPaid(), true);
      co_return;
    }
  }

  // 4. Check issue (the busy state stays).
  std::optional<checks::CheckIssue> issue = _host.checkIssue(*working);
  // A payment change pays a separate correction check, so the conditions for creating a check are
  // tested too.
  if (!issue && paymentMethodChange()) issue = _host.checkCreationIssue();
  if (issue) {
    refuse(checks::checkIssueReasonMessage(*issue), false);
    co_return;
  }

  // 5. Marking codes.
  if (std::optional<QString> marking = _host.checkMarkingError(*working, std::nullopt)) {
    refuse(*marking, true);
    co_return;
  }

  // 6 and 7. A payment change returns the old payment and pays a correction check.
  if (paymentMethodChange() && !correctionCheck) {
    if (!paymentChangeSeam.correctionCheckFor) {
      refuse(texts::paymentChangeUnavailable(), true);
      co_return;
    }
    auto correcting = paymentChangeSeam.correctionCheckFor(working, workingGroup);
    correctionCheck = co_await std::move(correcting);
    if (!self || _disposed) co_return;
    // Null means no correction check came back. Only the busy state is released; no text is shown
    // from here.
    if (!correctionCheck) {
      _busyOff();
      co_return;
    }
    // Remembered before the remaining steps, so that a later refusal does not lose the correction
    // check. See the lookup in step 3.
    correctionChecks[number.toDouble()] = correctionCheck;
  }
  _host.recordLocalEdit();
  if (paymentMethodChange()) {
    // The tenders go into a copy, so the remembered correction check stays unpaid for a further
    // attempt. Its first group is the one paid, which is why the group number is read again below.
    working = correctionCheck->makeCopy();
    workingGroup = working->fiscalGroups.empty() ? nullptr : working->fiscalGroups.front();
    if (!workingGroup) {
      refuse(texts::paymentChangeUnavailable(), true);
      co_return;
    }
  } else {
    working->correctionCheck = correctionMode;
  }
  const sales::Number groupNumber = workingGroup->fiscalGroupNumber;
  auto unit = workingGroup->businessUnitId ? _host.businessUnitById(*workingGroup->businessUnitId) : nullptr;

  // 8.
  double bankAmount = 0;
  if (_disposed) co_return;

  // 9. Staff.
  auto staff = _host.staffMember();
  if (!staff) {
    refuse(texts::staffNotSignedIn(), true);
    co_return;
  }
  // A tax number is demanded only when a fiscal receipt is due: the unit fiscalizes, the switch is
  // on, and the group is not a cash payment exempt from it. An empty number counts as missing.
  if (unit && unit->fiscalization.value_or(false) && fiscalizationEnabled &&
      !cashFiscalizationDisabled(*workingGroup) && (!staff->inn || staff->inn->isEmpty())) {
    refuse(texts::staffWithoutInn(), true);
    co_return;
  }

  // 10. Fiscal preparation.
  if (!paymentMethodChange()) {
    try {
      _host.prepareCheckForFiscalPrinting(*working);
    } catch (const std::exception& e) {
      refuse(QStringLiteral("Не удалось рассчитать чек: ") + exceptionText(e), true);
      co_return;
    }
    // The preparation works on the check itself, so the group is looked up anew instead of
    // trusting the pointer from before the call.
    workingGroup = groupOfCheck(*working, groupNumber);
    if (!workingGroup) {
      refuse(QStringLiteral("Не удалось рассчитать чек: ") + texts::groupMissing(), true);
      co_return;
    }
  }

  // 11.
  const double total = getFiscalGroupTotalNum(*working, *workingGroup);
  const qint64 totalCents = unitsToCents(total);
  // The snapshot has to be taken here, before step 12 writes the first tender. Taken later, it
  // would put back amounts this run had already changed.
  auto saved = std::make_shared<SavedTenderState>();
  saved->group = workingGroup;
  saved->paymentMethods = workingGroup->paymentMethods;
  saved->paidTotal = workingGroup->paidTotal;

  // 12. Prepayments and the gift share.
  if (paymentReservation) {
    sales::CentsMap prepayments;
    qint64 prepaidCents = 0;
    for (const auto& [name, cents] : _host.prepaymentsForCheck(*paymentReservation, *working, *workingGroup, totalCents)) {
      prepayments.set(name, cents);
      prepaidCents += cents;
    }
    // The prepayments are kept by name on the group, while the tender map gets only their sum
    // under "prepaid". Setting that entry replaces an earlier value, so a repeated run does not
    // add the prepayments twice.
    workingGroup->reservationPrepayments = prepayments;
    if (!workingGroup->paymentMethods) workingGroup->paymentMethods = sales::TenderMap();
    workingGroup->paymentMethods->set(QStringLiteral("prepaid"), sales::Number(money::centsToUnits(prepaidCents)));
  }
  const qint64 giftCents = giftSeam.getGiftPaymentCents ? giftSeam.getGiftPaymentCents(*working, *workingGroup) : 0;
  if (giftCents > 0) {
    workingGroup->giftCertificateCents = giftCents;
    if (!workingGroup->paymentMethods) workingGroup->paymentMethods = sales::TenderMap();
    // The gift share is added to what "prepaid" already holds. With 300.00 from the reservation
    // and a gift of 200.00, the sum is 30000 + 20000 cents and the entry becomes 500.00.
    const sales::Number* present = workingGroup->paymentMethods->find(QStringLiteral("prepaid"));
    const qint64 presentCents = present ? unitsToCents(present->toDouble()) : 0;
    workingGroup->paymentMethods->set(QStringLiteral("prepaid"), sales::Number(money::centsToUnits(giftCents + presentCents)));
  }

  // 13. Tenders.
  PaymentMethodList tenders;
  // The fixed gift tender is left out because its amount is already in "prepaid"; passing it on as
  // well would count the gift twice.
  for (const auto& method : paymentMethods)
    if (!(giftSeam.isFixedGiftMethod && giftSeam.isFixedGiftMethod(*method))) tenders.push_back(method);
  qint64 prepaidCents = 0;
  if (workingGroup->paymentMethods)
    if (const sales::Number* prepaid = workingGroup->paymentMethods->find(QStringLiteral("prepaid")))
      prepaidCents = unitsToCents(prepaid->toDouble());
  // Only the part not covered by "prepaid" is left for the entered tenders: a total of 1000.00
  // with 300.00 prepaid leaves 700.00. The result is the card amount, which decides whether a bank
  // step is needed.
  bankAmount = applyPaymentMethodsToFiscalGroup(*workingGroup, tenders, money::centsToUnits(totalCents - prepaidCents));

  // 14.
  const double certificateAmount = extractCertificateFromFiscalGroupPayment(*workingGroup);
  // The paid total set in step 13 still included the certificate, so it is computed again after
  // the extraction. With card 700 and "idgen" 300 it falls from 1000 to 700.
  workingGroup->paidTotal = sales::Number(money::centsToUnits(tenderCents(workingGroup->paymentMethods)));

  // 15.
  try {
    prepareFiscalGroupPayment(*working, *workingGroup, !paymentMethodChange(), certificateAmount);
  } catch (const std::exception& e) {
    refuse(QStringLiteral("Не удалось рассчитать оплату: ") + exceptionText(e), true);
    co_return;
  }

  // 16. The integrated bank terminal.
  DevicePtr bankTerminal;
  // A payment change follows its own option for taking the new payment. Otherwise an integrated
  // terminal is used, except in correction mode.
  const bool cardWanted = paymentMethodChange() ? acceptPaymentOption : !correctionMode;
  if (bankAmount > 0 && cardWanted && !working->kioskApiKey)
    bankTerminal = findIntegratedBankTerminal(workingGroup->businessUnitId);
  // A held operation must be settled on the terminal that holds it, so that terminal replaces
  // whatever the search above found, even nothing.
  if (held && bankAmount > 0) bankTerminal = held->bankTerminal;

  // 17. Gift certificate.
  if (!working->onlineOrderId && giftCents > 0 && giftSeam.payAttempt) {
    // The gift attempt comes before both the bank step and the commit. It gets the working objects
    // themselves, so what it changes in them is seen by the steps that follow.
    GiftAttempt attempt;
    attempt.check = working;
    attempt.group = workingGroup;
    attempt.giftCents = giftCents;
    attempt.certificateAmount = certificateAmount;
    attempt.bankTerminal = bankTerminal;
    // The lambda shares ownership of the snapshot, so it stays usable for as long as the gift step
    // keeps it.
    attempt.restoreSavedTenderState = [saved] { saved->restore(); };
    auto attempting = giftSeam.payAttempt(std::move(attempt));
    const GiftAttemptOutcome outcome = co_await std::move(attempting);
    // `done` means the gift step has ended the run itself; any other outcome goes on to the commit
    // or the bank step.
    if (!self || outcome == GiftAttemptOutcome::done) co_return;
  }

  // 18 and 19.
  if (!bankTerminal) {
    // Reached for payments without a card part and for card payments with no integrated terminal.
    // The certificate amount travels in the options because its tender entry is now 0.
    CommitOptions options;
    options.certificateAmount = certificateAmount;
    auto committing = payCheckAfterBankPaymentOrWithoutIt(working, workingGroup, options);
    co_await std::move(committing);
    co_return;
  }
  auto banking = _bankStep(working, workingGroup, bankTerminal, bankAmount, certificateAmount, saved);
  co_await std::move(banking);
}

// Prepares a relay session when the terminal needs one, then opens the bank sheet. It does not
// wait for the customer: the result arrives later through the request's callbacks, which hold the
// check, the group and the snapshot by shared pointer.
QCoro::Task<void> PaymentPageState::_bankStep(CheckPtr check, FiscalGroupPtr group, DevicePtr terminal,
                                              double bankAmount, double certificateAmount,
                                              std::shared_ptr<SavedTenderState> saved) {
  QPointer<PaymentPageState> self(this);
  paymentInProgress = true;
  setState();
  if (paymentMethodChange()) {
    // The bank references of the earlier payment must not stay on a group that is being paid anew.
    group->bankPaymentRRN.reset();
    group->bankPaymentAuthCode.reset();
  }
  const bool sber = terminal->type == QLatin1String("BANK_TERMINAL") &&
                    terminal->bankTerminalProtocol == QStringLiteral("sber");
  // The relay path applies only to terminals with the sber protocol. A terminal of another
  // protocol with the same flag takes the ordinary path and is stopped by session id in `closed`.
  const bool relay = sber && terminal->communicationThroughTrellion.value_or(false);
  std::optional<QString> relayPaymentId;
  bank::TrellionPaymentRecovery& recovery = _host.trellionPaymentRecovery();
  if (relay) {
    // The failure is carried out of the handler as text because `co_await` is not allowed inside a
    // `catch` block, and the gift cancellation below has to be awaited.
    QString failure;
    try {
      DevicePtr relayBox;
      const auto organization = _host.terminalOrganization();
      // There is no `break`, so with several matching relay boxes the last one is used.
      // `stopSberPaymentThroughTrellion` chooses the same way; the two must stay in step.
      for (const auto& device : _host.devicesOfType({QStringLiteral("TRELLION")}))
        if (device && device->organizationId == organization) relayBox = device;
      if (!relayBox) throw std::runtime_error(u8(texts::noRelayBox()).c_str());
      // The commit operation is built before the customer is charged and handed to the recovery
      // with the check, the terminal and the relay box. With no operation, a JSON null goes in its
      // place.
      std::optional<PendingOperation> operation = prepareCheckPaymentCommit(*check, *group, certificateAmount);
      Json operationJson = operation ? operation->toJson() : Json();
      auto preparing = recovery.prepare(bankAmount, terminal->toJson(), check->toJson(), group->fiscalGroupNumber.toJson(),
                                        relayBox->toJson(), std::move(operationJson));
      relayPaymentId = co_await std::move(preparing);
    } catch (const std::exception& e) {
      failure = exceptionText(e);
    }
    if (!failure.isEmpty()) {
      // The gift step ran before this one, so its reservation has to be cancelled when the card
      // part cannot start.
      if (giftSeam.queueGiftCancellation) {
        auto cancelling = giftSeam.queueGiftCancellation(check, group);
        co_await std::move(cancelling);
      }
      if (!self) co_return;
      _busyOff();
      _showError(QStringLiteral("Не удалось начать оплату: ") + failure);
      co_return;
    }
  }
  if (!self || _disposed) {
    // The session was prepared but no sheet will open for it on this page, so it is detached
    // instead of being left attached to a screen that is gone.
    if (relayPaymentId) recovery.detach(*relayPaymentId);
    co_return;
  }
  saved->deferredUiAction = nullptr;

  BankSheetRequest request;
  request.amount = bankAmount;
  request.bankTerminal = terminal;
  request.check = check;
  request.group = group;
  request.requestId = relayPaymentId;
  request.throughRelayBox = relay;
  request.dismissible = !sber;
  request.approved = [self, saved, check, group, relayPaymentId, certificateAmount, relay, sber](
                         std::optional<QString> rrn, std::optional<QString> authCode) -> QCoro::Task<bool> {
    // Set before the page is tested: once the bank has approved, the tenders may not be rolled
    // back, even if the screen no longer exists.
    saved->approved = true;
    if (!self) co_return false;
    const std::shared_ptr<PaymentPageState> keep = self->weak_from_this().lock();
    self->paymentInProgress = true;
    CheckPtr payCheck = check;
    FiscalGroupPtr payGroup = group;
    if (relayPaymentId) {
      // The check stored with the relay session is preferred when it can be read and contains the
      // group. Otherwise the captured check and group are committed.
      if (std::optional<Json> record = self->_host.trellionPaymentRecovery().load(*relayPaymentId)) {
        CheckPtr fromRecord = checkFromRelayRecord(*record);
        FiscalGroupPtr recordGroup = fromRecord ? groupOfCheck(*fromRecord, group->fiscalGroupNumber) : nullptr;
        if (recordGroup) {
          payCheck = fromRecord;
          payGroup = recordGroup;
        }
      }
    }
    CommitOptions options;
    options.rrn = rrn;
    options.authCode = authCode;
    options.certificateAmount = certificateAmount;
    options.bankPaymentApproved = true;
    options.paymentAlreadyCommitted = relay;
    // With a sber terminal the commit's UI step is parked in the snapshot until the sheet has
    // closed, so it does not run underneath the open sheet.
    if (sber) options.deferBankSheetUiAction = [saved](std::function<void()> step) { saved->deferredUiAction = std::move(step); };
    auto committing = self->payCheckAfterBankPaymentOrWithoutIt(payCheck, payGroup, options);
    const bool committed = co_await std::move(committing);
    co_return committed;
  };
  // Only the gift reservation is dealt with here; the tenders are put back when the sheet closes
  // without approval.
  request.declined = [self, check, group]() -> QCoro::Task<void> {
    if (!self || !self->giftSeam.queueGiftCancellation) co_return;
    auto cancelling = self->giftSeam.queueGiftCancellation(check, group);
    co_await std::move(cancelling);
  };
  request.failed = [self, saved] {
    // Comes before the test of `self`, because the snapshot does not depend on the page being
    // alive.
    saved->restore();
    if (!self) return;
    self->_afterNextFrame([self] {
      if (self) self->_busyOff();
    });
  };
  request.closed = [self, saved, terminal, relay, sber, check](QString sessionId) {
    if (!self) return;
    if (!saved->approved) {
      // Only terminals outside the sber relay path need this stop request. It is not awaited, and
      // without a session id there is nothing to stop.
      if (!relay && terminal->communicationThroughTrellion.value_or(false) && !sessionId.isEmpty()) {
        auto stopping = self->stopSberPaymentThroughTrellion(sessionId);
        Q_UNUSED(stopping);
      }
      saved->restore();
      const QString name = check->checkTechnicalName;
      // The page state changes on the next frame, and the page may be gone by then, hence the
      // second test. `paymentPending` is asked from the host again, since closing the sheet does
      // not prove that a relay payment is settled.
      self->_afterNextFrame([self, name] {
        if (!self || self->_disposed) return;
        self->paymentInProgress = false;
        self->paymentPending = self->_host.isCheckPaymentPending(name);
        // A settled operation lets the tenders go; one still held keeps them.
        if (self->heldCardOperation) self->applyHeldCardOperation();
        self->setState();
      });
      return;
    }
    if (sber) {
      std::function<void()> step = std::move(saved->deferredUiAction);
      // A moved-from `std::function` is valid but unspecified, so it is cleared explicitly;
      // otherwise a second close might find a step to run.
      saved->deferredUiAction = nullptr;
      if (step && self->mounted()) self->_afterNextFrame(std::move(step));
    }
  };
  if (ui.openBankSheet) {
    ui.openBankSheet(std::move(request));
  } else {
    // Nobody can show the sheet: nothing was charged.
    saved->restore();
    _busyOff();
    _showError(QStringLiteral("Не удалось начать оплату: ") + texts::noBankSheet());
  }
}

// ---- Tenders and checks ---------------------------------------------------------------

double PaymentPageState::applyPaymentMethodsToFiscalGroup(sales::FiscalGroup& group, const PaymentMethodList& tenders,
                                                          double payable) {
  // Writes the entered tenders into the group and returns the card amount. `payable` is what
  // remains after the prepaid part.
  double cash = 0;
  double others = 0;
  for (const auto& tender : tenders) {
    if (tender->technicalName == QLatin1String("cash"))
      cash = sales::valueOr0(tender->appliedAmount);
    else
      others += sales::valueOr0(tender->appliedAmount);
  }
  if (cash + others > payable) {
    // Only cash is reduced, since the surplus is change. With 700 payable, 300 by card and 500 in
    // cash, cash becomes 400. If the other tenders alone reach 800, cash becomes 0 and they stay
    // at 800.
    cash = payable - others;
    if (cash < 0) cash = 0;
  }
  // An existing map is kept, because it may already hold "prepaid" from the earlier steps.
  if (!group.paymentMethods) group.paymentMethods = sales::TenderMap();
  double card = 0;
  for (const auto& tender : tenders) {
    const bool isCash = tender->technicalName == QLatin1String("cash");
    const double amount = isCash ? cash : sales::valueOr0(tender->appliedAmount);
    // Cash may have been reduced, and a missing amount is written as 0. Other tenders keep their
    // original `Number` instead of passing through a double.
    if (isCash || !tender->appliedAmount)
      group.paymentMethods->set(tender->technicalName, sales::Number(amount));
    else
      group.paymentMethods->set(tender->technicalName, *tender->appliedAmount);
    if (tender->technicalName == QLatin1String("card")) card = amount;
  }
  // The sum runs over the whole map, so entries that were there before, such as "prepaid", count
  // towards the paid total.
  double paid = 0;
  for (const auto& [name, amount] : *group.paymentMethods) paid += amount.toDouble();
  group.paidTotal = sales::Number(paid);
  return card;
}

// Takes the certificate out of the tenders and returns its amount. The entry stays in the map with
// 0, so a second call returns 0; the caller must keep the first result and recompute the paid
// total.
double PaymentPageState::extractCertificateFromFiscalGroupPayment(sales::FiscalGroup& group) {
  if (!group.paymentMethods) return 0;
  sales::Number* idgen = group.paymentMethods->find(QStringLiteral("idgen"));
  if (!idgen || idgen->toDouble() <= 0) return 0;
  const double amount = idgen->toDouble();
  *idgen = sales::Number(0);
  return amount;
}

void PaymentPageState::prepareFiscalGroupPayment(sales::Check& check, sales::FiscalGroup& group,
                                                 bool applyCertificate, double certificateAmount) const {
  // The certificate and the validation work on a copy. If either throws, the lines and the group
  // passed in are left unchanged.
  CheckPtr copy = check.makeCopy();
  FiscalGroupPtr copyGroup = groupOfCheck(*copy, group.fiscalGroupNumber);
  if (!copyGroup) throw std::runtime_error(u8(texts::groupMissing()).c_str());
  if (group.paymentMethods)
    for (const auto& [name, amount] : *group.paymentMethods)
      if (!std::isfinite(amount.toDouble()) || amount.toDouble() < 0)
        throw std::runtime_error("Некорректная сумма оплаты");
  if (applyCertificate) _host.applyCertificateToFiscalGroup(certificateAmount, *copy, *copyGroup);
  _validateFiscalGroupBeforePrinting(*copy, *copyGroup);
  // Results are taken over only after the validation has passed. The check now holds the copy's
  // line objects, so line pointers obtained before this call no longer belong to it.
  check.productsOrdered = copy->productsOrdered;
  group.appliedCertificate = copyGroup->appliedCertificate;
  group.fiscalCalculationVersion = copyGroup->fiscalCalculationVersion;
}

qint64 PaymentPageState::_getFiscalGroupPaymentTotalCents(const sales::FiscalGroup& group) {
  return tenderCents(group.paymentMethods);
}

// Adds up the group's lines and their options, converting each part to cents separately. A line of
// 2 at 99.99 gives 19998, an option of 10.50 applied once per unit gives 2100, together 22098
// cents.
qint64 PaymentPageState::_getFiscalGroupFrozenTotalCents(const sales::Check& check, const sales::FiscalGroup& group) {
  qint64 cents = 0;
  for (const auto& line : check.productsOrdered) {
    if (!line || !line->fiscalGroupNumber || !(*line->fiscalGroupNumber == group.fiscalGroupNumber)) continue;
    const double quantity = sales::valueOr0(line->quantity);
    if (quantity <= 0) continue;
    // A discounted price takes precedence whenever it is present, even when it is 0; the plain
    // price is only the fallback. Options follow the same rule below.
    const double price = line->priceWithDiscounts ? line->priceWithDiscounts->toDouble() : sales::valueOr0(line->price);
    const double linePart = price * quantity;
    cents += unitsToCents(linePart);
    for (const auto& modifier : line->modifiers) {
      if (!modifier) continue;
      for (const auto& option : modifier->options) {
        if (!option || !option->appliedQuantity) continue;
        const qint64 applied = option->appliedQuantity->toInt();
        if (applied <= 0) continue;
        const double optionPrice = option->addPriceWithDiscounts ? option->addPriceWithDiscounts->toDouble()
                                                                 : sales::valueOr0(option->addPrice);
        // The applied quantity of an option is per unit of its line, so the line quantity
        // multiplies it once more.
        const double perLine = optionPrice * double(applied);
        const double optionPart = perLine * quantity;
        cents += unitsToCents(optionPart);
      }
    }
  }
  return cents;
}

void PaymentPageState::_validateFiscalGroupBeforePrinting(const sales::Check& check, const sales::FiscalGroup& group) {
  const qint64 paymentCents = _getFiscalGroupPaymentTotalCents(group);
  // A group with no payment and no calculation version has nothing to compare. With a version set,
  // even a zero payment must match the lines.
  if (paymentCents <= 0 && !group.fiscalCalculationVersion) return;
  const qint64 lineCents = _getFiscalGroupFrozenTotalCents(check, group);
  // The comparison is exact: lines of 999.99 against a payment of 1000.00 differ by one cent and
  // are refused.
  if (lineCents == paymentCents) return;
  const QString text = QStringLiteral("Фискальный чек не будет напечатан: сумма позиций ") +
                       QString::number(money::centsToUnits(lineCents), 'f', 2) + QStringLiteral(" не равна оплате ") +
                       QString::number(money::centsToUnits(paymentCents), 'f', 2) + QStringLiteral(".");
  throw pricing::PricingError(text);
}

// True only for a group paid entirely in cash at a unit whose `cashFiscalization` is off.
// `prepared` selects the source: the tenders already written to the group, or those still entered
// on the screen.
bool PaymentPageState::cashFiscalizationDisabled(const sales::FiscalGroup& group, bool prepared) const {
  if (paymentMethodChange()) return false;
  auto unit = group.businessUnitId ? _host.businessUnitById(*group.businessUnitId) : nullptr;
  if (!unit || unit->cashFiscalization) return false;
  qint64 cashCents = 0;
  bool otherAbove0 = false;
  auto look = [&](const QString& name, double amount) {
    const qint64 cents = unitsToCents(amount);
    if (name == QLatin1String("cash"))
      cashCents = cents;
    else if (cents > 0)
      otherAbove0 = true;
  };
  if (prepared) {
    if (group.paymentMethods)
      for (const auto& [name, amount] : *group.paymentMethods) look(name, amount.toDouble());
  } else {
    for (const auto& method : paymentMethods) look(method->technicalName, sales::valueOr0(method->appliedAmount));
  }
  // One other tender above 0 is enough to end the exemption: cash 500 with card 1 gives false, and
  // so does a group with no cash.
  if (cashCents <= 0 || otherAbove0) return false;
  if (prepared) {
    // After `extractCertificateFromFiscalGroupPayment` the tender map shows 0 for a certificate,
    // so the loop above cannot see it and the group's own fields have to be asked.
    if (sales::valueOr0(group.appliedCertificate) != 0 || group.giftCertificateCents != 0) return false;
    qint64 prepayments = 0;
    if (group.reservationPrepayments)
      for (const auto& [name, cents] : *group.reservationPrepayments) prepayments += cents;
    return prepayments == 0;
  }
  return getAppliedPrepaymentCents(group) == 0;
}

// Returns the first bank terminal of the same organization and business unit that lists this
// terminal in its bindings. Two absent unit ids count as equal; without an own terminal id the
// result is null.
DevicePtr PaymentPageState::findIntegratedBankTerminal(const std::optional<QString>& businessUnitId) const {
  const auto organization = _host.terminalOrganization();
  const auto terminalId = _host.terminalId();
  for (const auto& device : _host.devices()) {
    if (!device || device->type != QLatin1String("BANK_TERMINAL")) continue;
    if (device->organizationId != organization || device->businessUnitId != businessUnitId) continue;
    if (!terminalId || !device->bindedZelmoraTerminals || !device->bindedZelmoraTerminals->is_array()) continue;
    for (const auto& entry : *device->bindedZelmoraTerminals) {
      const Json* id = entry.is_object() ? json::member(entry, "terminalId") : nullptr;
      if (id && id->is_string() && qs(id->get<std::string>()) == *terminalId) return device;
    }
  }
  return nullptr;
}

// Makes one attempt to stop the session. The caller does not await the task, so an error could
// reach nobody and is swallowed; without a relay box the call does nothing.
QCoro::Task<void> PaymentPageState::stopSberPaymentThroughTrellion(QString sessionId) {
  DevicePtr relayBox;
  const auto organization = _host.terminalOrganization();
  for (const auto& device : _host.devicesOfType({QStringLiteral("TRELLION")}))
    if (device && device->organizationId == organization) relayBox = device;
  if (!relayBox) co_return;
  try {
    auto stopping = _host.stopSberPaymentThroughTrellion(relayBox, std::move(sessionId));
    co_await std::move(stopping);
  } catch (const std::exception&) {
  }
}

}  // namespace zelmora::payment
