/*
 * Runs a fiscal return in three stages: bank refunds through the terminal, then online refunds,
 * then one receipt per fiscal group, so that no receipt is printed before the money stages are
 * through. The selection lives on a copy of the check, while refunds and returns are recorded on
 * the check itself. Each confirmed step is recorded as soon as it is known, which lets a later
 * press continue after a stop without repeating it. The bank stage is not one loop: it opens a
 * sheet, ends, and is resumed by that sheet's callbacks. Coroutines hold a shared pointer to the
 * state, as the sheet may close while they wait.
 */
#include "screens/fiscal_return/fiscal_return_sheet_state.h"

#include "components/dialog_manager.h"
#include "components/navigator.h"
#include "records/business_unit.h"
#include "records/printer_device.h"
#include "records/shift.h"
#include "records/staff_member.h"
#include "screens/bank/bank_payment_sheet.h"
#include "screens/fiscal_return/fiscal_sheet_frame.h"
#include "services/bank/bank_terminal_service.h"
#include "services/fiscal_registers/register_router.h"
#include "services/fiscal_registers/routed_register_operations.h"
#include "services/fiscal_return/online_refund.h"
#include "state/app_state_model.h"
#include "state/fiscal_register_route.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"
#include "utils/frame_bound.h"
#include "utils/money.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QTimer>

namespace zelmora::fiscal_return {

namespace {

constexpr const char* returnNothingSelectedText = "Выберите позиции для возврата.";
constexpr const char* returnNoRrnText = "Не найден RRN банковской оплаты для юр. лица.";
constexpr const char* returnBankFailedText = "Произошла ошибка во время возврата средств клиенту.";
constexpr const char* returnWrongCardText = "Ошибка возврата средств: оплата производилась не с этой карты.";

// A tender missing from the split counts as zero, so callers can simply test for a positive
// amount.
double returnTender(const TenderMap& split, const char* name) {
  const sales::Number* n = split.find(QLatin1String(name));
  return n ? n->toDouble() : 0.0;
}

// Only a relay flag that is true takes the terminal out of the direct case. The answer decides
// whether the work after an approval waits until the bank sheet has closed.
bool isDirectSber(const sales::PrinterDevice& device) {
  return device.type == u"BANK_TERMINAL" && device.bankTerminalProtocol == QStringLiteral("sber") &&
         device.communicationThroughTrellion != true;
}

}  // namespace

// Sends a return or a correction receipt, as the flag says, and gives back an empty string when it
// was printed or else the text to show. Callers must treat any non-empty result as not printed.
QCoro::Task<QString> sendReturnReceipt(AppStateModel& model, const FiscalFlowHooks& hooks, bool correction,
                                       std::shared_ptr<sales::PrinterDevice> device, Json payload, QString failed) {
  const auto command = correction ? fiscal_registers::RegisterCommand::printFiscalCorrection
                                  : fiscal_registers::RegisterCommand::printFiscalReturn;
  fiscal_registers::RegisterReply reply;
  try {
    // One relay box, that of the register's organization, takes the receipt.
    QCoro::Task<fiscal_registers::RegisterReply> sending =
        fiscal_registers::sendRegisterCommand(command, std::move(device), std::move(payload),
                                              registerRouteOf(model, nullptr, hooks.channel),
                                              fiscal_registers::BluetoothArgument::never);
    reply = co_await std::move(sending);
  } catch (...) {
    debugLog((correction ? u"Could not print the correction receipt: " : u"Could not print the return receipt: ") +
             errorText(std::current_exception()));
    // The user sees the caller's general text; the exception's own words go to the log only.
    co_return failed;
  }
  // A reply that arrived is not yet a success: the judgement decides whether the register printed,
  // and supplies the error otherwise.
  const ReplyJudgement judged = judgeRegisterReply(reply, failed);
  co_return judged.printed ? QString() : judged.error;
}

// Asks for the permissions when a hook for it is set. A refusal shows a message but is not
// reported to the caller, which goes on to send its receipt.
QCoro::Task<void> runBluetoothPermissionStep(const FiscalFlowHooks& hooks) {
  if (!hooks.requestBluetoothPermissions) co_return;
  auto asking = hooks.requestBluetoothPermissions();
  const bool granted = co_await std::move(asking);
  if (!granted) {
    showFiscalSheetError(QStringLiteral(
        "Не удалось получить разрешения для работы по Bluetooth.\nПроверьте настройки и перезапустите приложение."));
  }
}

// Takes the signed-in staff member, with the fiscal name preferred to the plain one, unless the
// business unit wants the cashier who opened the shift.
Cashier receiptCashier(const AppStateModel& model, const QString& businessUnitId) {
  Cashier cashier;
  if (const auto& staff = model.getAuthenticatedStaffMember()) {
    cashier.name = staff->fiscalName ? staff->fiscalName : std::optional<QString>(staff->name);
    cashier.inn = staff->inn;
  }
  const auto unit = model.getBusinessUnitById(businessUnitId);
  const auto shift = model.getCurrentShift(businessUnitId);
  // The shift's cashier is used only when both the name and the INN are known, so a receipt never
  // pairs one person's name with another's number.
  if (unit && unit->rememberCashierAtOpening == true && shift && shift->startedByInn && shift->startedByFiscalName) {
    cashier.name = shift->startedByFiscalName;
    cashier.inn = shift->startedByInn;
  }
  return cashier;
}

namespace {
bool isRegisterOf(const sales::PrinterDevice& d, const QString& businessUnitId,
                  const std::optional<QString>& organizationId) {
  return d.businessUnitId == businessUnitId && d.organizationId == organizationId;
}
}  // namespace

// Takes the first ATOL or SHTRIKH register of the unit and organization in the model's order, or
// null. With several matching registers this and lastRegisterOf can give different devices; the
// return receipt uses this one.
std::shared_ptr<sales::PrinterDevice> firstRegisterOf(const AppStateModel& model, const QString& businessUnitId,
                                                     const std::optional<QString>& organizationId) {
  for (const auto& d : model.getDevicesOfType({QStringLiteral("ATOL"), QStringLiteral("SHTRIKH")})) {
    if (d && isRegisterOf(*d, businessUnitId, organizationId)) return d;
  }
  return nullptr;
}

// Scans the whole list and lets each match replace the one before, so the last one wins.
std::shared_ptr<sales::PrinterDevice> lastRegisterOf(const AppStateModel& model, const QString& businessUnitId,
                                                    const std::optional<QString>& organizationId) {
  std::shared_ptr<sales::PrinterDevice> found;
  for (const auto& d : model.getDevicesOfType({QStringLiteral("ATOL"), QStringLiteral("SHTRIKH")})) {
    if (d && isRegisterOf(*d, businessUnitId, organizationId)) found = d;
  }
  return found;
}

FiscalReturnSheetState::FiscalReturnSheetState(AppStateModel& model, std::shared_ptr<sales::Check> check,
                                               FiscalFlowHooks hooks)
    : _model(model),
      _check(std::move(check)),
      _hooks(std::move(hooks)),
      _onlineClient(std::make_unique<OnlineRefundClient>()) {
  // Ticks and quantities go to this copy, so closing the sheet without a return leaves the check
  // untouched. Whatever selection the copy brought along is cleared, and the sheet starts with
  // nothing chosen.
  _copy = _check->makeCopy();
  for (auto& line : _copy->productsOrdered) {
    if (!line) continue;
    line->selected = false;
    line->selectedQuantity = 0;
  }
  // Every later split of a gift certificate goes through this hook, so it is filled in once here.
  if (!_hooks.giftSplit) _hooks.giftSplit = defaultGiftReturnSplit();
}

FiscalReturnSheetState::~FiscalReturnSheetState() = default;

void FiscalReturnSheetState::setBusy(bool busy) {
  // No signal without a real change, which spares the sheet needless rebuilds.
  if (_busy == busy) return;
  _busy = busy;
  Q_EMIT changed();
}

// Can throw GiftSplitError when the tenders cannot be divided; performFiscalReturn catches it
// before anything has started.
std::vector<FiscalReturnGroup> FiscalReturnSheetState::buildFiscalReturnGroups() const {
  return fiscal_return::buildFiscalReturnGroups(*_check, *_copy, _hooks.giftSplit);
}

double FiscalReturnSheetState::getSelectedReturnTotal() const { return fiscal_return::getSelectedReturnTotal(*_copy); }

// True when idle and at least one line is both selected and has a quantity above zero; a ticked
// line with quantity 0 does not count.
bool FiscalReturnSheetState::canReturn() const {
  if (_busy) return false;
  for (const auto& line : _copy->productsOrdered) {
    if (line && line->selected && line->selectedQuantity.toDouble() > 0) return true;
  }
  return false;
}

// Finds a bank terminal or kiosk of the check's organization and the given unit that is bound to
// this very terminal. If this terminal has no id, nothing matches and the result is null.
std::shared_ptr<sales::PrinterDevice> FiscalReturnSheetState::findIntegratedBankTerminalForBusinessUnit(
    const QString& businessUnitId) const {
  const QString terminalId = _model.getTerminalId().value_or(QString());
  for (const auto& d : _model.devices()) {
    if (!d || (d->type != u"BANK_TERMINAL" && d->type != u"KIOSK")) continue;
    if (d->organizationId != _check->organizationId || d->businessUnitId != businessUnitId) continue;
    if (!terminalId.isEmpty() && d->isBoundToTerminal(terminalId)) return d;
  }
  return nullptr;
}

// The common way out after an error: the sheet becomes usable again, the message is shown, and the
// run is reported as ended. The caller must still return by itself.
void FiscalReturnSheetState::stopWith(const QString& message) {
  setBusy(false);
  showFiscalSheetError(message);
  endRun();
}

void FiscalReturnSheetState::endRun() {
  if (onRunEnded) onRunEnded();
}

// Entry of the run. The groups are built before busy is set, so a failed split or an empty
// selection leaves the sheet as it was.
QCoro::Task<void> FiscalReturnSheetState::performFiscalReturn(ui::Navigator* navigator) {
  // Holds the state until the coroutine ends, even if the sheet drops its own reference meanwhile.
  auto keep = shared_from_this();
  if (_busy) co_return;
  _navigator = navigator;
  std::vector<FiscalReturnGroup> groups;
  try {
    groups = buildFiscalReturnGroups();
  } catch (const GiftSplitError& e) {
    // The tenders of a gift-certificate group cannot be split: nothing starts.
    showFiscalSheetError(QString::fromUtf8(e.what()));
    co_return;
  }
  if (groups.empty()) {
    showFiscalSheetError(QString::fromUtf8(returnNothingSelectedText));
    co_return;
  }
  setBusy(true);
  QCoro::Task<void> bank = processBankReturnsSequentially(std::move(groups), 0);
  co_await std::move(bank);
}

// Goes through the groups from the given index and stops at the first that needs the terminal.
// With three groups where only the second has a card part, index 0 is skipped, the bank sheet
// opens for index 1, and its approval calls this again with index 2.
QCoro::Task<void> FiscalReturnSheetState::processBankReturnsSequentially(std::vector<FiscalReturnGroup> groups,
                                                                        std::size_t index) {
  auto keep = shared_from_this();
  for (; index < groups.size(); ++index) {
    const FiscalReturnGroup& group = groups[index];
    const double amount = bankAmountToRefund(*_check, *group.fiscalGroup, group.paymentMethods, _hooks.giftSplit);
    // Written as a negated comparison so that NaN is skipped along with zero and negative amounts.
    if (!(amount > 0)) continue;
    auto terminal = findIntegratedBankTerminalForBusinessUnit(group.fiscalGroup->businessUnitId.value_or(QString()));
    if (!terminal) continue;  // the card part goes back without a terminal
    // The approval is later compared with this RRN, so without one the run stops before any money
    // moves for this group.
    if (!group.fiscalGroup->bankPaymentRRN || group.fiscalGroup->bankPaymentRRN->isEmpty()) {
      stopWith(QString::fromUtf8(returnNoRrnText));
      co_return;
    }
    // Busy is lifted while the bank sheet is in front; continueAfterBankReturn sets it again.
    setBusy(false);
    // The groups are moved away here, so the reference taken from them above must not be used any
    // more.
    showBankReturnSheetForGroup(std::move(groups), index, std::move(terminal), amount);
    co_return;  // the bank sheet's callbacks go on
  }
  // Reached only when no group from this index on needs the terminal. The online stage gets the
  // full list and starts again from the first group.
  QCoro::Task<void> online = processOnlineReturnsSequentially(std::move(groups), 0);
  co_await std::move(online);
}

namespace {
// Shared by the callbacks of one bank sheet.
struct BankReturnStep {
  // Set as soon as the terminal gives a result, so that onClosed can tell a finished refund from a
  // sheet closed by the user.
  bool finished = false;
  // What a direct Sber terminal leaves to be done after its sheet has closed: the next step or an
  // error message.
  std::function<void()> deferred;
};
}  // namespace

// Prepares the refund sheet for one group and returns at once; the rest of the run hangs on its
// callbacks. A failure stops the run, an approval records the refund and goes on, and closing
// without a result ends the run without a message.
void FiscalReturnSheetState::showBankReturnSheetForGroup(std::vector<FiscalReturnGroup> groups, std::size_t index,
                                                         std::shared_ptr<sales::PrinterDevice> terminal,
                                                         double amount) {
  auto self = shared_from_this();
  const bool directSber = isDirectSber(*terminal);
  auto step = std::make_shared<BankReturnStep>();
  // Taken out before the groups are moved into shared storage on the next line.
  auto fiscalGroup = groups[index].fiscalGroup;
  auto sharedGroups = std::make_shared<std::vector<FiscalReturnGroup>>(std::move(groups));

  bank::BankPaymentSheet config;
  config.paymentAmount = amount;
  config.operationCode = QStringLiteral("REF");
  config.terminalDevice = terminal;
  config.paymentCheck = _check;
  config.fiscalGroup = fiscalGroup;
  config.onFailed = [self, step]() -> QCoro::Task<void> {
    step->finished = true;
    self->stopWith(QString::fromUtf8(returnBankFailedText));
    co_return;
  };
  // Its values come as parameters: the sheet that holds the callback may go while the refund is stored.
  config.onApproved = frameBound([](std::shared_ptr<FiscalReturnSheetState> self, std::shared_ptr<BankReturnStep> step,
                                    std::shared_ptr<sales::FiscalGroup> fiscalGroup, double amount, bool directSber,
                                    std::shared_ptr<std::vector<FiscalReturnGroup>> sharedGroups, std::size_t index,
                                    std::optional<QString> rrn, std::optional<QString>) -> QCoro::Task<bool> {
    // Set before the first wait, so a sheet closed while the refund is being stored is not
    // mistaken for a cancelled one.
    step->finished = true;
    // The refund is the guest's money already: it is recorded before anything
    // else, so that it is never asked for again.
    recordBankRefund(*self->_check, *fiscalGroup, amount);
    std::optional<QString> storeError;
    try {
      QCoro::Task<void> storing = self->_model.updateInLocalChecks(self->_check);
      co_await std::move(storing);
    } catch (...) {
      storeError = errorText(std::current_exception());
    }
    // The money has gone back but the local store failed, so the run stops with a warning not to
    // repeat it. The false result tells the bank layer that the refund was not stored.
    if (storeError) {
      const QString text = QStringLiteral("Возврат подтверждён банковским терминалом, но не удалось сохранить его "
                                          "локально: ") +
                           *storeError +
                           QStringLiteral("\n\nНЕ ПОВТОРЯЙТЕ возврат. Откройте этот возврат ещё раз — "
                                          "подтверждённый результат будет восстановлен.");
      auto showLocalCommitError = [self, text] { self->stopWith(text); };
      if (directSber) {
        step->deferred = showLocalCommitError;
      } else {
        showLocalCommitError();
      }
      co_return false;
    }
    // A different or missing RRN means the refund did not match the original payment. The run
    // stops before any receipt, while the refund stays recorded on the check.
    if (rrn != fiscalGroup->bankPaymentRRN) {
      auto showWrongRrnError = [self] { self->stopWith(QString::fromUtf8(returnWrongCardText)); };
      if (directSber) {
        step->deferred = showWrongRrnError;
      } else {
        showWrongRrnError();
      }
      co_return true;  // stored: the bank layer has nothing left to keep
    }
    // For a direct Sber terminal the next step waits for onClosed, so the next group's bank sheet
    // or the receipts do not start while this sheet is still open.
    if (directSber) {
      step->deferred = [self, sharedGroups, index] {
        QCoro::Task<void> run = self->continueAfterBankReturn(*sharedGroups, index);
      };
      co_return true;
    }
    // Other terminals go on at once, and this callback returns only after the following step has
    // ended or opened its own sheet.
    QCoro::Task<void> going = self->continueAfterBankReturn(*sharedGroups, index);
    co_await std::move(going);
    co_return true;
  }, self, step, fiscalGroup, amount, directSber, sharedGroups, index);
  const bool throughRelayBox = terminal->communicationThroughTrellion == true;
  config.onClosed = [self, step, directSber, throughRelayBox](QString sessionId) {
    if (step->finished) {
      if (!directSber) return;
      // Emptied as it is taken, so a second close cannot run the same step twice.
      auto deferred = std::exchange(step->deferred, nullptr);
      // Runs on the next pass of the event loop, after the closing code has returned. If the
      // return sheet has gone as well, the step is dropped.
      if (deferred && self->sheetShown()) QTimer::singleShot(0, self.get(), deferred);
      return;
    }
    // Closed without a result: the sequence ends quietly.
    if (throughRelayBox && !sessionId.isEmpty()) {
      // Not awaited: the cancel request finishes on its own while the sheet becomes usable again.
      QCoro::Task<void> stopping = self->stopSberPaymentThroughTrellion(sessionId);
    }
    self->setBusy(false);
    self->endRun();
  };
  // A hook, when set, takes the place of the real bank sheet and receives the same callbacks.
  if (_hooks.openBankSheet) {
    _hooks.openBankSheet(_navigator, std::move(config));
  } else {
    bank::showBankPaymentSheet(_navigator, std::move(config));
  }
}

// Resumes after an approved refund with the group after the given one. If the sheet was closed
// meanwhile, the run ends here: the refund stays recorded, but no further refund is asked for and
// no receipt is printed.
QCoro::Task<void> FiscalReturnSheetState::continueAfterBankReturn(std::vector<FiscalReturnGroup> groups,
                                                                 std::size_t index) {
  auto keep = shared_from_this();
  if (!sheetShown()) {
    endRun();
    co_return;
  }
  setBusy(true);
  QCoro::Task<void> next = processBankReturnsSequentially(std::move(groups), index + 1);
  co_await std::move(next);
}

QCoro::Task<void> FiscalReturnSheetState::stopSberPaymentThroughTrellion(QString sessionId) {
  auto keep = shared_from_this();
  const std::optional<QString> organization = _model.getTerminalOrganization();
  std::shared_ptr<sales::PrinterDevice> box;
  for (const auto& d : _model.devices()) {
    // No break, so the last relay box of the organization is used.
    if (d && d->type == u"TRELLION" && d->organizationId == organization) box = d;
  }
  if (!box) co_return;
  // A copy, so that changes to the device during the wait do not affect the request.
  const sales::PrinterDevice relayBox = *box;
  try {
    bank::BankTerminalService service;
    QCoro::Task<std::optional<Json>> stopping = service.stopSberPaymentThroughTrellion(relayBox, sessionId);
    co_await std::move(stopping);
  } catch (...) {
  }
}

// Refunds the online part of each group one after another. Each confirmed amount is noted under
// the check's name and the group's slot, which is how a later run knows what is already paid back.
QCoro::Task<void> FiscalReturnSheetState::processOnlineReturnsSequentially(std::vector<FiscalReturnGroup> groups,
                                                                          std::size_t index) {
  auto keep = shared_from_this();
  const QString checkName = _check->checkTechnicalName;
  for (; index < groups.size(); ++index) {
    const FiscalReturnGroup& group = groups[index];
    const double online = returnTender(group.paymentMethods, "online");
    if (!(online > 0)) continue;
    const QString slot = groupSlot(group.fiscalGroup->fiscalGroupNumber.toDouble());
    const qint64 cents = money::toCents(online).value_or(0);
    try {
      // Confirmed before for a return whose receipt is not on the check yet: not asked again.
      const qint64 toRefund = cents - online_refunds::waitingCents(checkName, slot);
      if (toRefund <= 0) continue;
      QCoro::Task<QString> naming = online_refunds::requestIdFor(checkName, slot, toRefund);
      const QString requestId = co_await std::move(naming);
      QCoro::Task<bool> asking = _onlineClient->checkReturnOnlinePayment(
          _model.mobileApiHost(), checkName, money::centsToUnits(toRefund), requestId);
      const bool refunded = co_await std::move(asking);
      if (!refunded) {
        stopWith(QString::fromUtf8(onlineRefundFailedText));
        co_return;
      }
      // Noted before the next group and before any receipt, so a stop later in the run does not
      // lead to a second request for this amount.
      QCoro::Task<void> noting = online_refunds::noteConfirmed(checkName, slot, slot, toRefund);
      co_await std::move(noting);
    } catch (...) {
      // Covers naming the request, asking for it and noting the result; a failure in any of them
      // stops the run before the receipts.
      debugLog(u"Could not keep the online refund: " + errorText(std::current_exception()));
      stopWith(QString::fromUtf8(onlineRefundFailedText));
      co_return;
    }
  }
  QCoro::Task<void> receipts = continueWithFiscalReturnsAfterBankReturns(std::move(groups));
  co_await std::move(receipts);
}

// Prints group by group and stops at the first error. Groups finished before that are already
// recorded and out of the selection, so the next press covers only what is left.
QCoro::Task<void> FiscalReturnSheetState::continueWithFiscalReturnsAfterBankReturns(
    std::vector<FiscalReturnGroup> groups) {
  auto keep = shared_from_this();
  for (auto& group : groups) {
    QCoro::Task<QString> printing = printFiscalReturn(group);
    const QString error = co_await std::move(printing);
    if (!error.isEmpty()) {
      stopWith(error);
      co_return;
    }
  }
  setBusy(false);
  endRun();
  // Busy is lifted and the run reported first; the sheet is closed only if it is still there.
  if (sheetShown() && closeSheet) closeSheet();
}

// Prints and records one group, giving back an empty string on success or the text to show. Groups
// and units without fiscalization are recorded with no receipt at all.
QCoro::Task<QString> FiscalReturnSheetState::printFiscalReturn(FiscalReturnGroup group) {
  auto keep = shared_from_this();
  const QString failed = QString::fromUtf8(returnFailedText);
  if (group.fiscalGroup->fiscalization == false) {
    QCoro::Task<void> marking = markFiscalReturnAmount(group);
    co_await std::move(marking);
    co_return QString();
  }
  const QString unitId = group.fiscalGroup->businessUnitId.value_or(QString());
  const auto unit = _model.getBusinessUnitById(unitId);
  const Cashier cashier = receiptCashier(_model, unitId);
  std::vector<ProductPtr> lines = group.returnedProducts;
  applyCategoryPrefixes(lines, _model.categories());
  const QString products = productsOrderedText(lines);
  std::shared_ptr<sales::PrinterDevice> device;
  if (unit && unit->fiscalization == true) device = firstRegisterOf(_model, unit->id, _check->organizationId);
  if (!device) {
    // A missing register is an error only for a unit that must fiscalize; otherwise the return is
    // just recorded.
    if (!unit || unit->fiscalization != true) {
      QCoro::Task<void> marking = markFiscalReturnAmount(group);
      co_await std::move(marking);
      co_return QString();
    }
    co_return QString::fromUtf8(fiscal_registers::noRegisterText);
  }
  const bool viaRelayBox = fiscal_registers::isAttachedToRelayBox(*device);
  const bool channelAtol = !viaRelayBox && device->type == u"ATOL";
  Json payload = buildFiscalReturnPayload(*device, *_check, *group.fiscalGroup, cashier, products,
                                          group.paymentMethods, channelAtol);
  // Permissions matter only for an ATOL register reached directly over Bluetooth; one on a relay
  // box or without a Bluetooth address skips the step.
  if (channelAtol && device->bluetoothMacAddress) {
    QCoro::Task<void> permissions = runBluetoothPermissionStep(_hooks);
    co_await std::move(permissions);
  }
  if (!viaRelayBox) {
    // The channel puts the register's address keys in front itself.
    payload.erase("fiscalIp");
    payload.erase("fiscalPort");
  }
  QCoro::Task<QString> sending = sendReturnReceipt(_model, _hooks, false, device, std::move(payload), failed);
  const QString error = co_await std::move(sending);
  // Nothing is recorded when printing failed, so the group stays selected and can be tried again.
  if (!error.isEmpty()) co_return error;
  QCoro::Task<void> marking = markFiscalReturnAmount(group);
  co_await std::move(marking);
  co_return QString();
}

// Records a finished group in a fixed order: on the check, then in the selection copy, then in the
// model's queue, and last in the notes on online refunds.
QCoro::Task<void> FiscalReturnSheetState::markFiscalReturnAmount(FiscalReturnGroup group) {
  auto keep = shared_from_this();
  recordFiscalReturn(*_check, *group.fiscalGroup, group.returnedProducts, group.returnAmount);
  // The returned lines leave the selection with what is left of them, so a
  // press after a later stop cannot return them again.
  for (const auto& returned : group.returnedProducts) {
    // Lines are matched between the check and the copy by this id, so a line without one keeps its
    // selection.
    if (!returned->uniqueIdInCheck) continue;
    for (const auto& line : _check->productsOrdered) {
      if (!line || line->uniqueIdInCheck != returned->uniqueIdInCheck) continue;
      for (auto& selected : _copy->productsOrdered) {
        if (!selected || selected->uniqueIdInCheck != returned->uniqueIdInCheck) continue;
        // The totals come from the check, where they were just updated, so the copy offers only
        // the remainder: after 2 of 5 pieces are returned, its returned quantity is 2.
        selected->fiscalReturnAmount = line->fiscalReturnAmount;
        selected->fiscalReturnQuantity = line->fiscalReturnQuantity;
        selected->selected = false;
        selected->selectedQuantity = 0;
      }
    }
  }
  QCoro::Task<void> queueing = _model.markFiscalReturnForCheck(
      _check, group.fiscalGroup, sales::Number(group.returnAmount), false, group.returnedProducts);
  co_await std::move(queueing);
  const double online = returnTender(group.paymentMethods, "online");
  // Counterpart of noteConfirmed in the online stage: this amount now has its return on the check
  // and is no longer merely waiting for it.
  if (online > 0) {
    try {
      QCoro::Task<void> noting = online_refunds::noteRecorded(
          _check->checkTechnicalName, groupSlot(group.fiscalGroup->fiscalGroupNumber.toDouble()),
          money::toCents(online).value_or(0));
      co_await std::move(noting);
    } catch (...) {
      // Only logged, because the return is already recorded and stopping here would not undo it.
      debugLog(u"Could not note the recorded online refund: " + errorText(std::current_exception()));
    }
  }
  // The copy changed without a tap, so the sheet has to be told to refresh its rows and the
  // button's total.
  Q_EMIT changed();
}

}  // namespace zelmora::fiscal_return
