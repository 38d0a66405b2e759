// The guest bill of the kitchen area: its terminal side and its place in the
// check editor's printing seam.

#include "engine/plugins/permissions_plugin.h"
#include "engine_bridge.h"
#include "records/check.h"
#include "records/organization.h"
#include "records/pending_operation.h"
#include "records/staff_member.h"
#include "services/fiscal_registers/relay_box_commands.h"
#include "services/fiscal_registers/routed_register_operations.h"
#include "services/pricing/pricing_engine.h"
#include "services/printing/pos_printing.h"
#include "state/app_state_model.h"
#include "state/fiscal_register_route.h"
#include "state/kitchen/state_kitchen_bill_host.h"
#include "utils/debug_log.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora {

// ---- The terminal side -------------------------------------------------------------

pricing::PricingEngine StateKitchenBillHost::pricingEngine() const { return _state.checkEditingPricingEngine(); }

std::optional<QString> StateKitchenBillHost::checkMarkingError(const sales::Check& check) const {
  return _state.getCheckMarkingError(check);
}

std::shared_ptr<sales::StaffMember> StateKitchenBillHost::staffMemberForTerminal(const QString& id) const {
  return _state.getStaffMemberByIdForTerminal(id);
}

std::shared_ptr<sales::Organization> StateKitchenBillHost::organizationById(const QString& id) const {
  return _state.getOrganizationById(id);
}

void StateKitchenBillHost::setPrecheckLoading(bool value) { _state.setPrecheckLoading(value); }

QCoro::Task<void> StateKitchenBillHost::queuePrecheckPrinting(kitchen::CheckPtr check) {
  Json data = Json::object();
  data["checkTechnicalName"] = u8(check->checkTechnicalName);
  data["check"] = check->toJson();
  PendingOperation operation = PendingOperation::generateNewPendingOperationV3(
      check->checkHumanName, check->checkOperationNumber, check->checkTechnicalName, data, _state.getTerminalId(),
      QStringLiteral("CHECK_PRINT_PRECHECK"));
  auto queued = _state.addToPendingOperations(std::move(operation));
  co_await std::move(queued);
}

QCoro::Task<std::optional<QString>> StateKitchenBillHost::printPrecheckOnRelayBox(kitchen::DevicePtr box,
                                                                                  QString deviceType, Json payload) {
  if (!box) co_return std::nullopt;
  auto sending = fiscal_registers::sendRelayCommand(fiscal_registers::RegisterCommand::printPrecheck,
                                                    std::move(deviceType), box->port, box->ipAddress, std::nullopt,
                                                    std::move(payload));
  co_return co_await std::move(sending);
}

QCoro::Task<bool> StateKitchenBillHost::hasPaperAndIsClosed(kitchen::DevicePtr device) {
  if (paperCheck) {
    const auto check = paperCheck;
    auto asking = check(std::move(device));
    co_return co_await std::move(asking);
  }
  auto asking = fiscal_registers::checkIfFiscalPrinterHasPaperAndIsClosed(registerRouteOf(_state), std::move(device));
  co_return co_await std::move(asking);
}

QCoro::Task<QString> StateKitchenBillHost::printPrecheckOnPosPrinter(kitchen::PosPrecheck bill) {
  if (!bill.check || !bill.device) co_return QString();
  auto printing = printing::printPrecheckOnPosPrinter(*bill.check, bill.guestsNumber, *bill.device, std::move(bill.lines),
                                                      std::move(bill.tipsQrImagePath), bill.totalCost,
                                                      std::move(bill.staffName), std::move(bill.tipsNetmonetCode),
                                                      std::move(bill.tipsSberCode), std::move(bill.reservationNumber));
  co_return co_await std::move(printing);
}

QCoro::Task<bool> StateKitchenBillHost::bluetoothPermissionsGranted() {
  if (bluetoothPrompt) {
    const auto prompt = bluetoothPrompt;
    auto asking = prompt();
    co_return co_await std::move(asking);
  }
  // The host's plug-in asks for scan, then connect; a process without a host
  // has no prompt, and a desktop session grants device access through the user's groups.
  const engine::AppContext* context = appEngine();
  const auto* permissions = context ? context->plugin<engine::PermissionsPlugin>() : nullptr;
  if (!permissions) co_return true;
  co_return permissions->requestBluetooth() == engine::PermissionStatus::granted;
}

// ---- The area's members ------------------------------------------------------------

kitchen::KitchenBillHost& AppStateKitchen::kitchenBillHost() {
  if (!_kitchenBillHost) _kitchenBillHost = std::make_shared<StateKitchenBillHost>(self());
  return *_kitchenBillHost;
}

std::unique_ptr<kitchen::KitchenSend> AppStateKitchen::makeKitchenBill(std::shared_ptr<sales::Check> editedCheck,
                                                                       bool reservationMode) {
  std::unique_ptr<kitchen::KitchenSend> send = makeKitchenSend(std::move(editedCheck), reservationMode);
  send->billHost = &kitchenBillHost();
  return send;
}

namespace {

QCoro::Task<void> executePrecheckPrintingOfState(AppStateModel* model, AppStateModel::PrecheckJob job) {
  AppStateModel::Guard alive(*model);
  std::unique_ptr<kitchen::KitchenSend> bill = model->makeKitchenBill(job.check);
  try {
    auto printing = bill->executePrecheckPrinting(job.preorderMode, job.resetMenu);
    co_await std::move(printing);
  } catch (...) {
    if (alive) model->setPrecheckLoading(false);
    throw;
  }
  // The seam's promise: the flag is off however the bill ended.
  if (alive) model->setPrecheckLoading(false);
}

QCoro::Task<void> printReservationOfState(AppStateModel* model, std::shared_ptr<sales::Check> check, QString action) {
  std::unique_ptr<kitchen::KitchenSend> bill = model->makeKitchenBill(check, true);
  // The editor has already recorded the print and holds the reservation's check.
  bill->onReservationPrint = [check](QString) -> QCoro::Task<std::shared_ptr<sales::Check>> { co_return check; };
  auto printing = bill->printReservation(std::move(action));
  co_await std::move(printing);
}

}  // namespace

void AppStateKitchen::_installKitchenBill() {
  AppStateModel* model = &self();
  auto& printing = self().kitchenPrinting();
  printing.executePrecheckPrinting = [model](AppStateModel::PrecheckJob job) {
    return executePrecheckPrintingOfState(model, std::move(job));
  };
  printing.printReservation = [model](std::shared_ptr<sales::Check> check, QString action) {
    return printReservationOfState(model, std::move(check), std::move(action));
  };
}

}  // namespace zelmora
