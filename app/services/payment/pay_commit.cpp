// The commit of a paid fiscal group (CHECK_PAY durable first, then the local
// store), its fiscal receipt and the move to the next group or check.

#include "services/payment/payment_page_state.h"

#include "records/business_unit.h"
#include "records/check.h"
#include "records/checked_km_code.h"
#include "records/fiscal_group.h"
#include "records/printer_device.h"
#include "records/product_category.h"
#include "records/reservation.h"
#include "records/shift.h"
#include "records/staff_member.h"
#include "services/fiscal_registers/register_router.h"
#include "services/payment/receipt_options.h"
#include "services/payment/receipt_request_notes.h"
#include "services/payment/payment_texts.h"
#include "utils/clock.h"
#include "utils/money.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QPointer>

#include <cmath>
#include <stdexcept>

namespace zelmora::payment {

QString exceptionText(const std::exception& e);
FiscalGroupPtr groupOfCheck(const sales::Check& check, const sales::Number& number);

namespace {

// Does nothing when no hook is set, so the payment code can report its steps unconditionally. The
// point names are plain Latin-1 literals.
void tellPaymentStep(const char* point) {
  if (PaymentPageState::paymentStepHook) PaymentPageState::paymentStepHook(QString::fromLatin1(point));
}

// For failures after the payment is stored. The bank variant also tells the cashier that the
// terminal must not be charged again.
QString committedPaymentText(bool bankApproved, const QString& error) {
  if (bankApproved)
    return QStringLiteral("Банковская оплата прошла и уже сохранена в чеке. Ошибка возникла после сохранения оплаты: ") +
           error + QStringLiteral("\n\nПовторно проводить оплату по терминалу НЕ НУЖНО.");
  return QStringLiteral("Оплата уже сохранена в чеке. Ошибка возникла при дальнейшей обработке: ") + error;
}

// For the narrower case where the bank has approved but the commit did not go through. The text
// sends the cashier back to the same check rather than to a second charge.
QString bankCommitRecoveryText(const QString& error) {
  return QStringLiteral("Банк подтвердил оплату, но не удалось завершить локальное состояние чека: ") + error +
         QStringLiteral("\n\nНЕ ПРОВОДИТЕ оплату повторно. Откройте оплату этого же чека ещё раз — подтверждённый "
                        "результат банковской операции будет восстановлен без нового списания.");
}

// The field is chosen by pointer to member, so one loop serves both certificates and paid totals.
// An unset value counts as 0: groups with 100, unset and 50 give 150. Group pointers are
// dereferenced unchecked, so the list must hold no null.
double numberSum(const sales::FiscalGroupList& groups, std::optional<sales::Number> sales::FiscalGroup::*field) {
  double sum = 0;
  for (const auto& group : groups) sum += sales::valueOr0((*group).*field);
  return sum;
}

// Tells whether a group shows no sign of payment or printing. A tender map filled with zeros still
// counts as untouched, while a bank reference that is set, even to an empty string, does not.
// findNextEmptyCheck relies on this before it reuses a check.
bool groupUntouched(const sales::FiscalGroup& group) {
  if (sales::valueOr0(group.paidTotal) != 0 || sales::valueOr0(group.appliedCertificate) != 0) return false;
  if (group.paymentMethods)
    for (const auto& [name, amount] : *group.paymentMethods)
      if (amount.toDouble() != 0) return false;
  if (group.fiscalPrinted.value_or(false)) return false;
  return !group.fiscalNumber && !group.fiscalSign && !group.bankPaymentRRN && !group.bankPaymentAuthCode;
}

}  // namespace

// Writes the outcome of the payment into the check and group in memory, then returns the CHECK_PAY
// operation to queue. An empty result means that this group needs no operation of its own yet.
// Both throws come before the operation number is raised, so a refused commit uses up no number.
std::optional<PendingOperation> PaymentPageState::prepareCheckPaymentCommit(sales::Check& check,
                                                                            sales::FiscalGroup& group,
                                                                            double certificateAmount) {
  // 1. Fiscalization of the receipt.
  group.fiscalization = fiscalizationEnabled ? !cashFiscalizationDisabled(group, true) : false;
  // 2.
  group.giftBankPending = false;
  // The pending gift state is cleared before the check is serialized below, so the queued copy
  // does not carry it.
  group.giftPendingPaymentMethods.reset();
  // 3.
  if (!paymentMethodChange()) {
    // Compared in whole cents, so rounding noise in the doubles cannot cause a false mismatch:
    // 100.10 is 10010 on both sides. A sum that cannot be converted counts as 0.
    const qint64 applied = money::toCents(sales::valueOr0(group.appliedCertificate)).value_or(0);
    if (applied != money::toCents(certificateAmount).value_or(0))
      throw std::runtime_error("Сумма сертификата изменилась после расчёта оплаты");
    // Rebuilt from all groups instead of added to, so running this step again for the same check
    // does not count a certificate twice.
    check.appliedCertificate = sales::Number(numberSum(check.fiscalGroups, &sales::FiscalGroup::appliedCertificate));
  }
  // 4.
  check.checkPaidTotal = sales::Number(numberSum(check.fiscalGroups, &sales::FiscalGroup::paidTotal));
  // 5. Electronic receipt.
  if (check.sendFiscalEmail.value_or(false)) check.clientEmail = emailController.text;
  if (check.sendFiscalSMS.value_or(false)) check.clientPhone = receiptClientPhone(phoneController.text);
  // 6.
  auto staff = _host.staffMember();
  // A missing staff member is treated like one without an INN. That blocks the payment only when
  // both the business unit and this group are fiscalized; otherwise the commit goes on.
  if (!staff || !staff->inn || staff->inn->isEmpty()) {
    auto unit = group.businessUnitId ? _host.businessUnitById(*group.businessUnitId) : nullptr;
    if (unit && unit->fiscalization.value_or(false) && group.fiscalization.value_or(false))
      throw std::runtime_error(u8(texts::staffWithoutInn()).c_str());
  }
  // 7. An intermediate group paid with ordinary tenders is carried by the next one;
  // one with prepayments, a gift share or a card payment is committed on its own.
  const bool last = paymentMethodChange() || !getNextFiscalGroup();
  // For instance, a first group paid in cash, with no prepayment, gift share or RRN, returns
  // nothing here, and its payment reaches the queue inside the check that a later group
  // serializes. An empty RRN string does not count as a card payment.
  if (!last) {
    const bool prepaid = group.reservationPrepayments && !group.reservationPrepayments->empty();
    const bool card = group.bankPaymentRRN && !group.bankPaymentRRN->isEmpty();
    if (!prepaid && group.giftCertificateCents == 0 && !card) return std::nullopt;
  }
  // 8.
  const qint64 operationNumber = qint64(sales::valueOr0(check.checkOperationNumber)) + 1;
  // Raised only once an operation is certain to be built, so a carried group leaves no gap. An
  // unset number counts as 0 and the first operation gets 1.
  check.checkOperationNumber = sales::Number(operationNumber);
  // 9.
  if (last && !check.precheckPrintedDateTime && !check.sentToKitchenDateTime)
    check.productsDateTimes = _host.updateProductsSentToKitchenDatetimes(check);
  // 10.
  if (last) {
    // Only the last group closes the check. findNextEmptyCheck skips checks that have this time
    // set.
    check.closedDateTime = appClock().now();
    if (!check.onlineOrderId) {
      // Gift cents count only for groups whose paidTotal is set, and a set zero is enough. With
      // 500 on a paid group and 300 on one without a total, the check gets 500. An online order
      // keeps the gift amount it already had.
      qint64 gift = 0;
      for (const auto& g : check.fiscalGroups)
        if (g->paidTotal) gift += g->giftCertificateCents;
      check.appliedGiftCents = gift;
    }
  }
  // 11.
  Json data = Json::object();
  // The snapshot is taken after every field above is final; a change made to the check after this
  // line would not reach the queued operation.
  data["check"] = check.toJson();
  data["checkTechnicalName"] = u8(check.checkTechnicalName);
  // Marks an operation after which other groups are still to be paid. The key is absent, not
  // false, for the last group.
  if (!last) data["partialPayment"] = true;
  return PendingOperation::generateNewPendingOperationV3(check.checkHumanName, check.checkOperationNumber,
                                                         check.checkTechnicalName, data, _host.terminalId(),
                                                         QStringLiteral("CHECK_PAY"));
}

// Commits the payment, prints the receipt and prepares the next step. The result says whether the
// payment stands, not whether everything worked: a printing exception after the commit still
// returns true. Callers must therefore not read true as a printed receipt.
QCoro::Task<bool> PaymentPageState::payCheckAfterBankPaymentOrWithoutIt(CheckPtr check, FiscalGroupPtr group,
                                                                        CommitOptions options) {
  // Kept in the coroutine frame, so a page owned by a shared_ptr lives until the end of the
  // coroutine. lock() yields null instead of throwing when no shared_ptr owns the page; the
  // QPointer below then notices its destruction.
  const std::shared_ptr<PaymentPageState> keep = weak_from_this().lock();
  QPointer<PaymentPageState> self(this);
  // A payment committed earlier skips the marking check and step 4 and goes straight on to the
  // preview and the receipt.
  bool committed = options.paymentAlreadyCommitted;
  std::optional<QString> errorText;
  FiscalGroupPtr next;
  bool failed = false;
  QString failure;
  // The marking check can stop only a payment that neither the queue nor the bank has taken. Once
  // the bank has approved, the money has moved and the commit must go ahead.
  try {
    // 1.
    if (!committed && !options.bankPaymentApproved)
      if (std::optional<QString> marking = _host.checkMarkingError(*check, std::nullopt))
        throw std::runtime_error(u8(*marking).c_str());
    // 2.
    if (!group->bankPaymentRRN) group->bankPaymentRRN = options.rrn;
    // References already on the group win over those in the options. They are filled in before
    // prepareCheckPaymentCommit, which reads the RRN to decide whether an intermediate group needs
    // its own operation.
    if (!group->bankPaymentAuthCode) group->bankPaymentAuthCode = options.authCode;
    // 3.
    next = paymentMethodChange() ? getNextFiscalGroupForPaymentChange() : getNextFiscalGroup();
    // A payment change always counts as last for the check, although next may still name a group.
    // last steers the check and its store, next only what the page shows afterwards.
    const bool last = paymentMethodChange() || !next;
    // 4. Durable add first, then the local store.
    if (!committed) {
      std::optional<PendingOperation> operation = prepareCheckPaymentCommit(*check, *group, options.certificateAmount);
      if (operation) {
        auto adding = _host.addToPendingOperationsDurable(*operation);
        co_await std::move(adding);
        // The payment is in the queue: from here on it stands, whatever fails.
        committed = true;
        tellPaymentStep("checkPayDurable");
      }
      // Also runs when no operation was made: the local store then holds the carried group's
      // payment until a later group queues the whole check.
      auto storing = _host.updateInLocalChecks(check);
      co_await std::move(storing);
      tellPaymentStep("checkStored");
    }
    // 5.
    if (self && paymentReservation) paymentReservation = _host.applyCheckPrepayments(*paymentReservation, *check);
    // The preview gets its own copy, so later changes to the stored check do not show through on
    // the page.
    if (self) paymentPreviewCheck = check->makeCopy();
    // Matters for a carried group, which has no durable step. If its local store write throws,
    // committed is still false and the cashier sees an ordinary payment error.
    committed = true;
    // 6.
    if (last) {
      // The current check is cleared before printing, so a slow or failing register does not keep
      // a paid check open at the till. Printing works from the check pointer held by this
      // coroutine.
      auto clearing = _host.clearCurrentCheck();
      co_await std::move(clearing);
      if (_host.tableModeOn()) {
        auto reloading = _host.clearCurrentTableAndReloadTables();
        co_await std::move(reloading);
      }
    }
    // 7.
    auto printing = printFiscalCheck(check, group);
    // A refusal by the register comes back as text, not as an exception, so the steps below still
    // run and finishPaymentUi shows it. A thrown error skips them and goes to the failure branch.
    errorText = co_await std::move(printing);
    // 8. The next empty check of this terminal, or a new one.
    if (last && !_host.tableModeOn() && !paymentMethodChange()) {
      // An unused check is taken up again before a new one is created, so empty checks do not pile
      // up on the terminal.
      if (CheckPtr empty = findNextEmptyCheck()) {
        auto setting = _host.setCurrentCheck(empty);
        co_await std::move(setting);
      } else if (!_host.checkCreationIssue()) {
        auto creating = _host.createNewCheck(true);
        co_await std::move(creating);
      }
    }
    // 9.
    _host.completePendingOperations();
  } catch (const std::exception& e) {
    failed = true;
    failure = exceptionText(e);
  }
  if (failed) {
    // 11.
    if (self && !_disposed) {
      // Releases the page for another attempt, since finishPaymentUi is not called on this path.
      paymentInProgress = false;
      setState();
    }
    if (!self) co_return committed;
    // The committed case is tested first. If the bank approved and queuing failed, the cashier
    // gets the recovery text; if queuing worked and the local store failed, the text says the
    // payment is already saved.
    QString text;
    if (committed)
      text = committedPaymentText(options.bankPaymentApproved, failure);
    else if (options.bankPaymentApproved)
      text = bankCommitRecoveryText(failure);
    else
      text = QStringLiteral("Ошибка во время оплаты: ") + failure;
    // The message may run later than this coroutine, so it holds a guarded pointer and does
    // nothing if the page is gone by then.
    QPointer<PaymentPageState> owner = self;
    auto show = [owner, text] {
      if (owner) owner->_showError(text);
    };
    // After a commit or a bank approval the message goes through the deferral callback when one is
    // given. An ordinary failure is shown at once.
    if (committed || options.bankPaymentApproved) {
      if (options.deferBankSheetUiAction)
        options.deferBankSheetUiAction(show);
      else
        show();
    } else {
      show();
    }
    co_return committed;
  }
  // 10.
  if (!self || _disposed) co_return true;
  QPointer<PaymentPageState> owner = self;
  // Captures the results by value, because it usually runs after this coroutine has ended.
  auto finish = [owner, errorText, next] {
    if (owner) owner->finishPaymentUi(errorText, next);
  };
  if (options.deferBankSheetUiAction)
    options.deferBankSheetUiAction(finish);
  else
    _afterNextFrame(finish);
  co_return true;
}

// Ends the payment on screen in one of three ways: an error closes the page and is shown
// afterwards, no next group just closes it, and otherwise the page is reset for the next group.
// With an error the next group is not opened, even if there is one.
void PaymentPageState::finishPaymentUi(std::optional<QString> errorText, FiscalGroupPtr nextGroup) {
  if (_disposed) return;
  if (errorText) {
    if (ui.closePage) ui.closePage();
    QPointer<PaymentPageState> self(this);
    const QString text = *errorText;
    // The dialog function is copied out of the page, because the page has been told to close and
    // may no longer exist when the timer fires.
    auto showLater = [self, text, dialog = ui.showErrorDialog] {
      if (!dialog) return;
      // The coroutine lambda captures nothing and takes its data as parameters. Parameters are
      // copied into the coroutine frame, while captures would die with the lambda object at the
      // first suspension.
      auto run = [](std::function<QCoro::Task<void>(QString)> show, QString message) -> QCoro::Task<void> {
        auto shown = show(std::move(message));
        co_await std::move(shown);
      };
      // A QCoro task starts at once and keeps running when its handle is dropped, so the dialog is
      // not cut short here.
      auto task = run(dialog, text);
      Q_UNUSED(task);
    };
    appClock().callAfter(50, showLater);
    return;
  }
  if (!nextGroup) {
    if (ui.closePage) ui.closePage();
    return;
  }
  // Switched before the two resets below, which take no group argument.
  activeFiscalGroup = nextGroup;
  paymentInProgress = false;
  divideSumMode = false;
  replaceAmountOnInput = true;
  resetFiscalizationForActiveGroup();
  resetPaymentMethodsForActiveFiscalGroup();
  if (paymentMethodChange() && paymentChangeSeam.preparePaymentChangeCorrectionSource)
    paymentChangeSeam.preparePaymentChangeCorrectionSource();
  setState();
}

// Finds the newest open check of this terminal that nobody has used. Without a terminal id nothing
// matches and the result is null, so the caller creates a check instead.
CheckPtr PaymentPageState::findNextEmptyCheck() const {
  const auto terminalId = _host.terminalId();
  CheckPtr winner;
  for (const auto& check : _host.openLocalChecks()) {
    if (!check || check->closedDateTime || check->deleted.value_or(false)) continue;
    if (!check->productsOrdered.empty() || sales::valueOr0(check->checkPaidTotal) != 0) continue;
    if (!terminalId || check->terminalId != terminalId) continue;
    if (check->tableName || !check->servings.empty() || check->online.value_or(false) || check->kioskApiKey) continue;
    // A check without groups is rejected here, since the loop below would otherwise accept it
    // without testing anything.
    if (check->precheckPrintedDateTime || check->sentToKitchenDateTime || check->fiscalGroups.empty()) continue;
    bool candidate = true;
    for (const auto& group : check->fiscalGroups) {
      if (!groupUntouched(*group) || !group->businessUnitId) {
        candidate = false;
        break;
      }
      // Every group must belong to the shift now open for its business unit. A check left over
      // from an earlier shift is passed over, even if it is empty.
      auto shift = _host.currentShift(*group->businessUnitId);
      if (!shift || group->shiftTechnicalName != shift->shiftTechnicalName) {
        candidate = false;
        break;
      }
    }
    if (!candidate) continue;
    // A dated check beats an undated one, and on equal times the first found stays. Checks created
    // at 10:00, without a time and at 12:00 give the one of 12:00.
    if (!winner) {
      winner = check;
    } else if (check->createdDateTime && (!winner->createdDateTime || *check->createdDateTime > *winner->createdDateTime)) {
      winner = check;
    }
  }
  return winner;
}

// Null means that nothing is to be printed, either because fiscalization is off or because no
// register matches both the business unit and the organization. An unset group flag does not
// switch it off; only an explicit false does. The first matching device wins.
DevicePtr PaymentPageState::fiscalRegisterFor(const sales::Check& check, const sales::FiscalGroup& group) const {
  if (!group.businessUnitId) return nullptr;
  auto unit = _host.businessUnitById(*group.businessUnitId);
  if (!unit || !unit->fiscalization.value_or(false) || group.fiscalization == false || !fiscalizationEnabled)
    return nullptr;
  for (const auto& device : _host.devicesOfType({QStringLiteral("ATOL"), QStringLiteral("SHTRIKH")}))
    if (device && device->businessUnitId == group.businessUnitId && device->organizationId == check.organizationId)
      return device;
  return nullptr;
}

// Returns nothing when the receipt was recorded or none is needed, and a message when printing was
// refused or its outcome is unclear. A missing group or cashier throws instead.
QCoro::Task<std::optional<QString>> PaymentPageState::printFiscalCheck(CheckPtr given, FiscalGroupPtr givenGroup) {
  QPointer<PaymentPageState> self(this);
  // The receipt's data is written into a copy: the stored check changes only
  // with the store write that records the register's answer.
  CheckPtr check = given->makeCopy();
  // The group is looked up again by number, because the one passed in belongs to the original
  // check, not to the copy.
  FiscalGroupPtr group = groupOfCheck(*check, givenGroup->fiscalGroupNumber);
  if (!group) throw std::runtime_error(u8(texts::groupMissing()).c_str());
  // 1.
  if (std::optional<QString> marking = _host.checkMarkingError(*check, group->fiscalGroupNumber.toDouble()))
    co_return marking;
  // 2.
  _validateFiscalGroupBeforePrinting(*check, *group);
  // 3.
  auto unit = group->businessUnitId ? _host.businessUnitById(*group->businessUnitId) : nullptr;
  auto shift = group->businessUnitId ? _host.currentShift(*group->businessUnitId) : nullptr;
  // 4. Cashier.
  auto staff = _host.staffMember();
  if (!staff) throw std::runtime_error(u8(texts::staffNotSignedIn()).c_str());
  QString staffName = staff->fiscalName && !staff->fiscalName->isEmpty() ? *staff->fiscalName : staff->name;
  std::optional<QString> staffInn = staff->inn;
  // Name and INN are replaced together, and only when the shift has both, so the receipt never
  // mixes the name of one person with the INN of another.
  if (unit && unit->rememberCashierAtOpening.value_or(false) && shift && shift->startedByInn &&
      shift->startedByFiscalName) {
    staffName = *shift->startedByFiscalName;
    staffInn = shift->startedByInn;
  }
  // 5.
  DevicePtr reg = fiscalRegisterFor(*check, *group);
  if (!reg) {
    // Repeats the switches tested in fiscalRegisterFor, to tell fiscalization that is off from a
    // register that was not found. Both places must change together.
    const bool fiscalizationOff = !unit || !unit->fiscalization.value_or(false) || group->fiscalization == false ||
                                  !fiscalizationEnabled;
    if (fiscalizationOff) _host.setFiscalLoadingForCheckTechnicalName(std::nullopt);
    co_return std::nullopt;
  }
  // 6. Lines with the prefix of their category (the last match wins).
  sales::ProductList lines;
  const auto categories = _host.categories();
  for (const auto& line : check->productsOrdered) {
    if (!line || !line->fiscalGroupNumber || !(*line->fiscalGroupNumber == group->fiscalGroupNumber)) continue;
    auto copy = line->makeCopy();
    // Only the first category of a line decides its prefix; further categories are ignored.
    const QStringList ids = line->categoryIds();
    if (!ids.isEmpty()) {
      for (const auto& category : categories)
        if (category && category->id == ids.front()) copy->fiscPrefix = category->fiscPrefix;
    }
    lines.push_back(copy);
  }
  // 7. Tap lines.
  if (std::optional<QString> tap = tapLineError(lines)) co_return tap;
  // 8. Payload.
  FiscalCheckPayloadInput input;
  // The input borrows raw pointers; the shared pointers in this frame keep the objects alive while
  // the payload is built.
  input.check = check.get();
  input.group = group.get();
  input.fiscalRegister = reg.get();
  input.staffName = staffName;
  input.staffInn = staffInn;
  input.lines = lines;
  if (!correctionMode && _host.terminalPrintProductInformationOnFiscalCheckEnabled())
    input.productInformation = _host.productInformationLines(lines, *check);
  input.printElectronicQueueNumber = _host.terminalPrintElectronicQueueNumberOnFiscalCheckEnabled();
  // The payment change callback takes precedence for a check marked as a correction; the typed
  // fields serve only the manual mode. There toInt() turns text that is not a number into 0.
  if (paymentChangeSeam.correctionKeys && check->correctionCheck.value_or(false)) {
    input.correction = paymentChangeSeam.correctionKeys(*check, *group);
  } else if (correctionMode) {
    FiscalCorrectionKeys keys;
    keys.correctionType = fiscalCorrectionTypeController.text.trimmed().toInt();
    keys.sourceFiscalSign = fiscalSignController.text;
    if (correctionSourceCheck && correctionSourceCheck->closedDateTime)
      keys.sourceClosedDateTime = *correctionSourceCheck->closedDateTime;
    if (!fiscalFnsNumberController.text.isEmpty()) keys.correctionFnsNumber = fiscalFnsNumberController.text;
    input.correction = keys;
  }
  Json payload = fiscalCheckPayload(input);
  // 9. One road: the relay box of the register's organization, or the channel.
  _host.setFiscalLoadingForCheckTechnicalName(check->checkTechnicalName);
  const QString name = check->checkTechnicalName;
  const double number = group->fiscalGroupNumber.toDouble();
  // The note is written and awaited before the command leaves, so an interruption during printing
  // still leaves a trace that a receipt was requested.
  auto noting = noteReceiptRequested(name, number);
  co_await std::move(noting);
  tellPaymentStep("receiptRequested");
  fiscal_registers::RegisterReply reply;
  try {
    auto sending = fiscal_registers::sendRegisterCommand(fiscal_registers::RegisterCommand::printFiscalCheck, reg,
                                                         std::move(payload), _host.registerRoute(),
                                                         fiscal_registers::atolBluetoothArgument(*reg));
    reply = co_await std::move(sending);
  } catch (const fiscal_registers::PrintingChannelError& e) {
    // The channel failed without a usable answer, so the note is left in place here as well.
    _host.setFiscalLoadingForCheckTechnicalName(std::nullopt);
    co_return QStringLiteral("При печати фискального чека произошла ошибка: ") + QString::fromUtf8(e.what()) +
        QStringLiteral(". Сообщите о ней администратору.");
  }
  tellPaymentStep("registerAnswered");
  // 10.
  _host.setFiscalLoadingForCheckTechnicalName(std::nullopt);
  FiscalCheckReply judged = judgeFiscalCheckReply(reply);
  // The register itself reported an error, so the note about a requested receipt is withdrawn
  // before the message goes back.
  if (judged.kind == FiscalCheckReplyKind::registerError) {
    auto clearing = clearReceiptRequested(name, number);
    co_await std::move(clearing);
    co_return judged.message;
  }
  if (judged.kind == FiscalCheckReplyKind::failed) co_return judged.message;  // the outcome is unknown: the note stays
  PendingOperation marked = fiscalPrintedMark(*check, *group, *judged.receipt, _host.terminalId());
  auto recording = recordPrintedReceipt(_host, check, number, std::move(marked), &tellPaymentStep);
  co_await std::move(recording);
  _host.completePendingOperations();
  // The page may have closed or moved to another check during the awaits, so the preview is
  // replaced only if it still shows this one.
  if (self && !_disposed && paymentPreviewCheck &&
      paymentPreviewCheck->checkTechnicalName == check->checkTechnicalName)
    paymentPreviewCheck = check->makeCopy();
  co_return std::nullopt;
}

}  // namespace zelmora::payment
