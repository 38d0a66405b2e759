/*
 * Holds what the check editor is working on and carries out its footer actions on the shared
 * application model. An action usually changes the edited check, emits a change signal so that the
 * widgets repaint, and then queues an operation or saves the check through the model. Actions run
 * through the guarded runner exclude each other by the loading flag and turn refusals into an
 * error dialog. Printing is delegated to functions set on the model, and a missing one is reported
 * to the user and answered as a failure.
 */
#include "screens/check_editor/current_check_widget_state.h"

#include "components/dialog_manager.h"
#include "records/check.h"
#include "records/check_operation_number.h"
#include "records/payment_method.h"
#include "records/pending_operation.h"
#include "records/product.h"
#include "records/serving.h"
#include "services/checks/check_guards.h"
#include "services/kitchen/kitchen_send.h"
#include "state/app_state_model.h"
#include "utils/clock.h"
#include "utils/debug_log.h"

#include <QPointer>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

using CheckPtrOfEditorState = std::shared_ptr<sales::Check>;

}  // namespace

// The editor's printing step; an editor that went meanwhile prints nothing.
static QCoro::Task<std::optional<Json>> printThroughEditorState(QPointer<CurrentCheckWidgetState> alive, int guests) {
  if (!alive) co_return Json{{"printError", true}};
  auto printing = alive->printKitchenChecks(guests);
  co_return co_await std::move(printing);
}

// The snapshots come from the model, so the empty set given as the member's default is not used.
CurrentCheckWidgetState::CurrentCheckWidgetState(AppStateModel& model, QObject* parent)
    : QObject(parent), _model(model), _servingSnapshots(model.servingKitchenSnapshots()) {}

CurrentCheckWidgetState::~CurrentCheckWidgetState() = default;

const char* CurrentCheckWidgetState::printingMissingText() {
  return "Печать на кухню и пречеков на этой кассе не подключена. Чек не отправлен и не напечатан.";
}

void CurrentCheckWidgetState::_setLoading(bool on) {
  // Emits only on a real change, so setting the same value twice causes no extra repaint.
  if (_loading == on) return;
  _loading = on;
  Q_EMIT changed();
}

// ---- Footer rules ------------------------------------------------------------

bool CurrentCheckWidgetState::shouldBuildKitchenButton(const sales::Check& check) const {
  // Looked up by the check's technical name. cancelKitchen() saves such a snapshot before it
  // clears the sent marks, which lets this rule take the earlier send into account.
  const checks::LineCopies* quick = _model.getQuickKitchenSnapshot(check.checkTechnicalName);
  return checks::kitchenSendDue(check, quick, *_servingSnapshots,
                                [this](const sales::Product& l) { return _model.shouldPrintCheckForProduct(l); });
}

bool CurrentCheckWidgetState::shouldBuildPrecheckButton(const sales::Check& check) const {
  // Kitchen comes first: while a kitchen send is due the precheck button stays hidden, so the two
  // are not offered together. A check whose precheck has a print time does not get the button
  // either.
  return _model.terminalPrintPrecheckEnabled() && !check.precheckPrintedDateTime && !shouldBuildKitchenButton(check);
}

bool CurrentCheckWidgetState::hasEmptyUnsentServing(const sales::Check& check) const {
  return checks::hasEmptyUnsentServing(check, *_servingSnapshots,
                                       [this](const sales::Product& l) { return _model.shouldPrintCheckForProduct(l); });
}

int CurrentCheckWidgetState::_maxGuestsNumber(const std::vector<ServingPtr>& servings) {
  return checks::maxGuestsNumber(servings);
}

QString CurrentCheckWidgetState::_servingKitchenSnapshotKey(const sales::Check& check, double servingNumber) {
  return checks::servingKitchenSnapshotKey(check, sales::Number(servingNumber));
}

checks::LineCopies CurrentCheckWidgetState::_copyServingProductsForKitchenSnapshot(double servingNumber) const {
  return checks::copyServingProductsForKitchenSnapshot(editedCheck.get(), sales::Number(servingNumber));
}

// Later rules override earlier ones. With "card" as the first configured method, an ordinary check
// starts with "card", and an online check paid in the app starts with "online". An empty list, or
// a null first entry, leaves "cash".
QString CurrentCheckWidgetState::startingPaymentMethod(const sales::Check& check) const {
  QString method = QStringLiteral("cash");
  const auto& methods = _model.getPaymentMethods();
  if (!methods.empty() && methods.front()) method = methods.front()->technicalName;
  if (check.online == true && check.payInApp == true) method = QStringLiteral("online");
  return method;
}

// ---- Guarded runner -----------------------------------------------------------

QCoro::Task<void> CurrentCheckWidgetState::_runWithLoading(std::function<QCoro::Task<void>()> action) {
  if (_loading) co_return;
  // The editor may be destroyed while the action is suspended, so the flag is reset below only if
  // this pointer is still set.
  QPointer<CurrentCheckWidgetState> alive(this);
  _setLoading(true);
  // Carries the message out of the handlers, since C++ does not allow co_await inside a catch
  // block.
  std::optional<QString> dialogText;
  try {
    // The guard looks at the model's current check, not at editedCheck. It is skipped in preorder
    // mode and when there is no current check.
    if (!preorderMode) {
      if (const CheckPtrOfEditorState current = _model.getCurrentCheck()) {
        try {
          _model.ensureCheckCanBeEdited(*current);
        } catch (const checks::CheckStateError& refusal) {
          // A payment still in progress: say why nothing happens.
          dialogText = refusal.userText();
        }
      }
    }
    // A refusal by the guard leaves a text here, and the action is then not started at all.
    if (!dialogText) {
      auto task = action();
      co_await std::move(task);
    }
  } catch (const checks::CheckBlockedException& blocked) {
    dialogText = blocked.userText();
  } catch (const std::exception& e) {
    // Other failures are only logged; the user sees the loading state end without a dialog.
    debugLog(QStringLiteral("Could not finish the check editor's action: ") + QString::fromUtf8(e.what()));
  }
  // Loading ends before the dialog is awaited, otherwise the editor would stay busy until the user
  // dismissed the message.
  if (alive) _setLoading(false);
  if (dialogText) {
    auto dialog = DialogManager::showErrorDialog(*dialogText);
    co_await std::move(dialog);
  }
}

// ---- Actions ---------------------------------------------------------------------

QCoro::Task<void> CurrentCheckWidgetState::openNewCheck() {
  NewCheckOptionsOfCheckEditing options;
  options.guestsNumber = guestsForNewCheck;
  auto creation = _model.createNewCheck(std::move(options));
  co_await std::move(creation);
}

// Serialises the check as it is at this moment, so callers change its fields and raise its
// operation number first. The "tableMode" key is written only when withTableMode is set:
// MAKE_CHECK_EDITABLE carries it as false, CANCEL_PRECHECK leaves it out. The check must not be
// null.
QCoro::Task<void> CurrentCheckWidgetState::_queueCheckOperation(CheckPtr check, QString type, bool withTableMode,
                                                                bool tableMode) {
  Json data = Json::object();
  data["checkTechnicalName"] = u8(check->checkTechnicalName);
  data["check"] = check->toJson();
  if (withTableMode) data["tableMode"] = tableMode;
  PendingOperation operation = PendingOperation::generateNewPendingOperationV3(
      check->checkHumanName, check->checkOperationNumber, check->checkTechnicalName, data, _model.getTerminalId(),
      type);
  auto queued = _model.addToPendingOperations(std::move(operation));
  co_await std::move(queued);
}

QCoro::Task<void> CurrentCheckWidgetState::sendToKitchen() {
  // A local copy of the pointer keeps this check alive and fixed, even if editedCheck is pointed
  // at another one during the wait.
  const CheckPtr check = editedCheck;
  if (!check) co_return;
  QPointer<CurrentCheckWidgetState> alive(this);
  discountPanelOpen = false;
  Q_EMIT changed();
  // The kitchen send owns the sequence; its printing goes through this editor's seam.
  std::unique_ptr<kitchen::KitchenSend> send = _model.makeKitchenSend(check);
  send->queueOperations = !preorderMode;
  // Captures the guarded pointer instead of this, because the send may ask for printing after the
  // editor has gone; it then gets a print error as its answer.
  send->printing = [alive](int guests) { return printThroughEditorState(alive, guests); };
  auto sending = send->sendToKitchen();
  co_await std::move(sending);
}

QCoro::Task<void> CurrentCheckWidgetState::cancelKitchen() {
  const CheckPtr check = editedCheck;
  if (!check) co_return;
  // Taken before the first wait, so that the steps after it use only locals and do not reach
  // through an editor that may have been destroyed.
  AppStateModel& model = _model;
  // Must come before the sent marks are cleared, as it records the check while they are still set.
  model.saveQuickKitchenSnapshot(*check);
  check->sentToKitchenDateTime.reset();
  checks::markProductsSent(*check, false);
  Q_EMIT changed();
  // Raised before queueing, because the queued operation copies the number from the check.
  sales::raiseCheckOperationNumber(*check);
  {
    auto queued = _queueCheckOperation(check, QStringLiteral("MAKE_CHECK_EDITABLE"), true, false);
    co_await std::move(queued);
  }
  {
    auto saved = model.setCurrentCheck(check);
    co_await std::move(saved);
  }
  // Delivery starts last, once the operation is queued and the check is saved.
  model.startPendingOperationsDelivery();
}

QCoro::Task<void> CurrentCheckWidgetState::precheck() {
  if (!editedCheck) co_return;
  discountPanelOpen = false;
  // The flag lives on the model, not in this object's own loading state. If no precheck printing
  // is set, executePrecheckPrinting() switches it off again.
  _model.setPrecheckLoading(true);
  Q_EMIT changed();
  auto printing = executePrecheckPrinting();
  co_await std::move(printing);
}

QCoro::Task<void> CurrentCheckWidgetState::cancelPrecheck() {
  const CheckPtr check = editedCheck;
  if (!check) co_return;
  AppStateModel& model = _model;
  check->precheckPrintedDateTime.reset();
  Q_EMIT changed();
  sales::raiseCheckOperationNumber(*check);
  {
    auto queued = _queueCheckOperation(check, QStringLiteral("CANCEL_PRECHECK"), false, false);
    co_await std::move(queued);
  }
  model.startPendingOperationsDelivery();
  auto saved = model.setCurrentCheck(check);
  co_await std::move(saved);
}

QCoro::Task<void> CurrentCheckWidgetState::notifyServingShouldBeStarted(ServingPtr serving) {
  const CheckPtr check = editedCheck;
  if (!check || !serving) co_return;
  QPointer<CurrentCheckWidgetState> alive(this);
  const int guests = checks::maxGuestsNumber({serving});
  auto printing = printKitchenNotifications(serving, guests);
  const std::optional<Json> answer = co_await std::move(printing);
  // Only an object with "printError" set to true counts as a failure; no answer, or an object
  // without that key, counts as success. The is_object() test has to come first, because value()
  // throws on other JSON types.
  const bool failed = answer && answer->is_object() && answer->value("printError", false) == true;
  serving->kitchenNotifiedToStartCooking = !failed;
  if (alive) Q_EMIT changed();
  auto saved = _model.setCurrentCheck(check);
  co_await std::move(saved);
}

// ---- Kitchen printing ---------------------------------------------------------------

QCoro::Task<std::optional<Json>> CurrentCheckWidgetState::printKitchenChecks(int guestsNumber) {
  if (!editedCheck) co_return Json{{"printError", true}};
  auto& printing = _model.kitchenPrinting();
  if (!printing.printKitchenChecks) {
    auto dialog = DialogManager::showErrorDialog(QString::fromUtf8(printingMissingText()));
    co_await std::move(dialog);
    co_return Json{{"printError", true}};
  }
  AppStateModel::KitchenTicketsJob job{editedCheck, guestsNumber, _servingSnapshots};
  // A copy of the function stays in this frame while its task runs, so replacing the model's
  // function meanwhile does not destroy the one in use.
  auto run = printing.printKitchenChecks;
  auto task = run(std::move(job));
  co_return co_await std::move(task);
}

QCoro::Task<std::optional<Json>> CurrentCheckWidgetState::printKitchenNotifications(ServingPtr serving,
                                                                                      int guestsNumber) {
  auto& printing = _model.kitchenPrinting();
  if (!printing.printKitchenNotifications) {
    auto dialog = DialogManager::showErrorDialog(QString::fromUtf8(printingMissingText()));
    co_await std::move(dialog);
    co_return Json{{"printError", true}};
  }
  auto run = printing.printKitchenNotifications;
  auto task = run(editedCheck, std::move(serving), guestsNumber);
  co_return co_await std::move(task);
}

QCoro::Task<void> CurrentCheckWidgetState::executePrecheckPrinting() {
  auto& printing = _model.kitchenPrinting();
  if (!printing.executePrecheckPrinting) {
    // Undoes the flag set by precheck() before waiting on the dialog, so the precheck does not
    // look busy behind the message.
    _model.setPrecheckLoading(false);
    auto dialog = DialogManager::showErrorDialog(QString::fromUtf8(printingMissingText()));
    co_await std::move(dialog);
    co_return;
  }
  AppStateModel::PrecheckJob job{editedCheck, preorderMode, resetMenu};
  auto run = printing.executePrecheckPrinting;
  auto task = run(std::move(job));
  co_await std::move(task);
}

}  // namespace zelmora::ui
