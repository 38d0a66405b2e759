#include "state/kitchen/state_kitchen_send_host.h"

#include "records/pending_operation.h"
#include "records/staff_member.h"
#include "services/fiscal_registers/printing_channel.h"
#include "services/fiscal_registers/relay_box_commands.h"
#include "services/kitchen/kitchen_serving_delta.h"
#include "services/kitchen/kitchen_tickets.h"
#include "state/app_state_model.h"
#include "utils/clock.h"
#include "utils/debug_log.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora {

namespace {

constexpr auto relayBoxTypeOfKitchenHost = "TRELLION";

QCoro::Task<void> deliverQueueOfKitchenHost(AppStateModel* state) {
  AppStateModel::Guard alive(*state);
  try {
    co_await state->completePendingOperations();
  } catch (const std::exception& e) {
    if (alive) debugLog(QStringLiteral("Could not deliver queued operations: ") + QString::fromUtf8(e.what()));
  }
}

}  // namespace

std::vector<std::shared_ptr<sales::CookingPlace>> StateKitchenSendHost::cookingPlaces() const {
  return _state.getCookingPlaces();
}

std::vector<kitchen::DevicePtr> StateKitchenSendHost::devices() const { return _state.devices(); }

std::optional<QString> StateKitchenSendHost::terminalOrganization() const { return _state.getTerminalOrganization(); }

bool StateKitchenSendHost::isDeviceBoundToThisTerminal(const sales::PrinterDevice& device) const {
  return _state.isDeviceBindedToCurrentTerminal(device);
}

bool StateKitchenSendHost::shouldPrintCheckForProduct(const sales::Product& line) const {
  return _state.shouldPrintCheckForProduct(line);
}

kitchen::CheckPtr StateKitchenSendHost::currentCheck() { return _state.getCurrentCheck(); }

std::optional<QString> StateKitchenSendHost::staffName() const {
  const auto& member = _state.getAuthenticatedStaffMember();
  if (!member) return std::nullopt;
  return member->name;
}

DateTime StateKitchenSendHost::now() const { return appClock().now(); }

const checks::LineCopies* StateKitchenSendHost::quickSnapshot(const QString& checkTechnicalName) const {
  return _state.getQuickKitchenSnapshot(checkTechnicalName);
}

QCoro::Task<void> StateKitchenSendHost::removeQuickSnapshot(QString checkTechnicalName) {
  _state.removeQuickKitchenSnapshot(checkTechnicalName);
  co_return;
}

const checks::LineCopies* StateKitchenSendHost::servingSnapshot(const QString& key) const {
  return _state.getServingKitchenSnapshot(key);
}

QCoro::Task<void> StateKitchenSendHost::removeServingSnapshot(QString key) {
  _state.removeServingKitchenSnapshot(key);
  co_return;
}

QCoro::Task<std::optional<QString>> StateKitchenSendHost::printReceiptTicket(kitchen::ReceiptTicket ticket) {
  if (!ticket.device) co_return QString();
  kitchen::KitchenTicketContext context;
  context.check = ticket.check;
  context.staffName = staffName();
  context.reservationMode = ticket.reservationMode;
  if (const auto& table = _state.getCurrentTable()) context.currentTableName = table->name;
  const sales::PrinterDevice device = *ticket.device;
  kitchen::KitchenTicketResult result;
  if (ticket.title) {
    auto printing = kitchen::printKitchenNotification(device, std::move(context), ticket.guestsNumber.value_or(0),
                                                      std::move(ticket.lines), *ticket.title);
    result = co_await std::move(printing);
  } else {
    auto printing = kitchen::printKitchenCheck(device, std::move(context), ticket.guestsNumber,
                                               std::move(ticket.lines), ticket.servingNumber);
    result = co_await std::move(printing);
  }
  if (result.printed) co_return std::nullopt;
  co_return result.message;
}

kitchen::KitchenChange StateKitchenSendHost::kitchenDelta(const sales::ProductList& before,
                                                          const sales::ProductList& after) const {
  kitchen::KitchenServingDelta delta = kitchen::buildKitchenDelta(before, after);
  return kitchen::KitchenChange{std::move(delta.toAdd), std::move(delta.toCancel)};
}

kitchen::DevicePtr StateKitchenSendHost::relayBox() const {
  // The check store's choice: the last relay box of the terminal's organization.
  const std::optional<QString> organization = _state.getTerminalOrganization();
  if (!organization) return nullptr;
  kitchen::DevicePtr chosen;
  for (const auto& device : _state.devices())
    if (device && device->type == QLatin1String(relayBoxTypeOfKitchenHost) && device->organizationId == organization)
      chosen = device;
  return chosen;
}

QCoro::Task<std::optional<QString>> StateKitchenSendHost::sendToRelayBox(kitchen::RegisterTicketKind kind,
                                                                         kitchen::DevicePtr box,
                                                                         QString registerType, Json payload) {
  if (!box) co_return std::nullopt;
  const auto command = kind == kitchen::RegisterTicketKind::check ? fiscal_registers::RegisterCommand::printKitchenCheck
                                                                  : fiscal_registers::RegisterCommand::printKitchenNotification;
  auto sending = fiscal_registers::sendRelayCommand(command, registerType, box->port, box->ipAddress, std::nullopt,
                                                    std::move(payload));
  co_return co_await std::move(sending);
}

QCoro::Task<std::optional<QString>> StateKitchenSendHost::callPrintingChannel(QString method, Json arguments) {
  if (channelCall) {
    auto calling = channelCall(std::move(method), std::move(arguments));
    co_return co_await std::move(calling);
  }
  engine::EncodableMap map;
  for (auto it = arguments.begin(); it != arguments.end(); ++it)
    map.emplace_back(engine::EncodableValue(it.key()), fiscal_registers::toEncodable(it.value()));
  const fiscal_registers::PrintingChannel channel;
  auto calling = channel.call(std::move(method), std::move(map));
  co_return co_await std::move(calling);
}

QCoro::Task<void> StateKitchenSendHost::tellUser(QString text) {
  const auto& teller = _state.kitchenErrorTeller();
  if (!teller) {
    debugLog(QStringLiteral("Kitchen ticket failure: ") + text);
    co_return;
  }
  auto told = teller(std::move(text));
  co_await std::move(told);
}

void StateKitchenSendHost::setSendToKitchenLoading(bool value) { _state.setSendToKitchenLoading(value); }

void StateKitchenSendHost::recordLocalEdit() { _state.setLastUpdateTime(appClock().now()); }

QCoro::Task<void> StateKitchenSendHost::saveCheck(kitchen::CheckPtr check) {
  auto saved = _state.setCurrentCheck(std::move(check));
  co_await std::move(saved);
}

sales::ProductDateTimesList StateKitchenSendHost::updateProductsSentToKitchenDatetimes(
    const sales::Check& check) const {
  return _state.updateProductsSentToKitchenDatetimes(check);
}

QCoro::Task<void> StateKitchenSendHost::queueSendToKitchen(kitchen::CheckPtr check, bool tableMode) {
  Json data = Json::object();
  data["checkTechnicalName"] = u8(check->checkTechnicalName);
  data["check"] = check->toJson();
  data["tableMode"] = tableMode;
  PendingOperation operation = PendingOperation::generateNewPendingOperationV3(
      check->checkHumanName, check->checkOperationNumber, check->checkTechnicalName, data, _state.getTerminalId(),
      QStringLiteral("SEND_CHECK_TO_KITCHEN"));
  auto queued = _state.addToPendingOperations(std::move(operation));
  co_await std::move(queued);
}

void StateKitchenSendHost::startQueueDelivery() { deliverQueueOfKitchenHost(&_state); }

bool StateKitchenSendHost::tableModeOn() const { return _state.tableModeOn(); }

void StateKitchenSendHost::reloadTables() { _state.startTablesReload(); }

// ---- The check editor's seam ------------------------------------------------------

namespace {

QCoro::Task<std::optional<Json>> printKitchenChecksOfState(AppStateModel* model, AppStateModel::KitchenTicketsJob job) {
  // An editor with a map of its own: its snapshots join the stored ones first.
  const std::shared_ptr<checks::ServingKitchenSnapshots> shared = model->servingKitchenSnapshots();
  const std::shared_ptr<checks::ServingKitchenSnapshots> own = job.servingSnapshots;
  const bool separate = own && own != shared;
  if (separate) {
    for (const auto& [key, lines] : *own) {
      if (shared->count(key)) continue;
      shared->emplace(key, lines);
      model->persistServingKitchenSnapshot(key);
    }
  }
  std::unique_ptr<kitchen::KitchenSend> send = model->makeKitchenSend(job.check);
  auto printing = send->printKitchenChecks(job.guestsNumber);
  std::optional<Json> answer = co_await std::move(printing);
  if (separate) std::erase_if(*own, [&shared](const auto& entry) { return !shared->count(entry.first); });
  co_return answer;
}

QCoro::Task<std::optional<Json>> printKitchenNotificationsOfState(AppStateModel* model, std::shared_ptr<sales::Check> check,
                                                                  std::shared_ptr<sales::Serving> serving,
                                                                  int guestsNumber) {
  std::unique_ptr<kitchen::KitchenSend> send = model->makeKitchenSend(std::move(check));
  auto printing = send->printKitchenNotifications(std::move(serving), guestsNumber);
  co_return co_await std::move(printing);
}

}  // namespace

void installKitchenPrinting(AppStateModel& state) {
  AppStateModel* model = &state;
  auto& printing = state.kitchenPrinting();
  printing.printKitchenChecks = [model](AppStateModel::KitchenTicketsJob job) {
    return printKitchenChecksOfState(model, std::move(job));
  };
  printing.printKitchenNotifications = [model](std::shared_ptr<sales::Check> check, std::shared_ptr<sales::Serving> serving,
                                               int guestsNumber) {
    return printKitchenNotificationsOfState(model, std::move(check), std::move(serving), guestsNumber);
  };
}

}  // namespace zelmora
