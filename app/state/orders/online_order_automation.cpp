/*
 * Accepts waiting online orders and sends their checks to the kitchen automatically.
 * startAutomations first walks the recent orders, reports each acceptance to the cloud and creates
 * the check where one is due, then prints the unsent lines on the devices of their cooking places.
 * Failed printing is repeated after a pause while the automation is shown, and an exception starts
 * the whole run anew. What each device has printed is remembered until the check is fully out, so
 * a repeat does not print it twice. The conditions for both walks are separate functions, so they
 * can also be asked without starting a run.
 */
#include "state/orders/online_order_automation.h"

#include "records/cooking_place.h"
#include "records/organization.h"
#include "records/pending_operation.h"
#include "records/staff_member.h"
#include "services/checks/checks_repository.h"
#include "services/checks/kitchen_side.h"
#include "services/fiscal_registers/printing_channel.h"
#include "services/fiscal_registers/register_commands.h"
#include "services/fiscal_registers/register_router.h"
#include "services/fiscal_registers/relay_box_commands.h"
#include "services/kitchen/kitchen_register_tickets.h"
#include "services/kitchen/kitchen_send.h"
#include "services/kitchen/kitchen_tickets.h"
#include "services/orders/orders_repository.h"
#include "services/references/devices_repository.h"
#include "state/app_state_model.h"
#include "state/fiscal_register_route.h"
#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace zelmora {

namespace {

using sales::Order;

constexpr auto receiptPrinterTypeOfAutomation = "POS_PRINTER";
constexpr auto labelPrinterTypeOfAutomation = "STICKER_PRINTER";

// Failure value of the printing methods; an empty answer stands for success. It is handed up from
// the device to sendCheckToKitchen, which then takes the check's sent state back.
OnlineOrderAutomation::PrintAnswer automationPrintError() { return Json{{"printError", true}}; }

bool isAutomationPrintError(const OnlineOrderAutomation::PrintAnswer& answer) {
  return answer && answer->is_object() && answer->value("printError", false) == true;
}

bool replyFlag(const Json& reply, const char* key) {
  // Strict on purpose of the type: a missing key, a number or a string counts as false, and so
  // does a reply that is not an object.
  if (!reply.is_object()) return false;
  const auto it = reply.find(key);
  return it != reply.end() && it->is_boolean() && it->get<bool>();
}

// An empty result lets the caller keep the version it raised itself.
std::optional<sales::Number> replyUpdatedVersion(const Json& reply) {
  if (!reply.is_object()) return std::nullopt;
  const auto it = reply.find("updatedVersion");
  if (it == reply.end() || !it->is_number()) return std::nullopt;
  return sales::Number::fromJson(*it);
}

// The cloud's `updatedDate` is UTC without the zone mark.
std::optional<DateTime> replyUpdatedDate(const Json& reply) {
  if (!reply.is_object()) return std::nullopt;
  const auto it = reply.find("updatedDate");
  if (it == reply.end() || !it->is_string()) return std::nullopt;
  QString text = qs(it->get<std::string>());
  if (text.isEmpty()) return std::nullopt;
  // Without the mark the text could be read as local time. `2024-05-01T10:00:00` becomes
  // `2024-05-01T10:00:00Z`, and a text that already ends in Z is left alone. An empty or
  // unreadable date gives no value, and the caller keeps its own time.
  if (!text.endsWith(u'Z')) text += u'Z';
  const auto parsed = DateTime::tryParse(text);
  if (!parsed) return std::nullopt;
  return parsed->toUtc();
}

// Dialogs still open, by device: a failure of a device whose dialog is open is not shown again.
std::set<QString>& openAutomationDialogs() {
  // One set for all automation objects, so a new run also knows about a dialog that an earlier one
  // opened.
  static std::set<QString> open;
  return open;
}

// Takes its arguments by value because tell does not wait for it. The key is erased even when
// showing the dialog threw; otherwise errors under that key would stay silent from then on.
QCoro::Task<void> showAutomationDialog(std::function<QCoro::Task<void>(QString)> show, QString key, QString text) {
  try {
    QCoro::Task<void> shown = show(std::move(text));
    co_await std::move(shown);
  } catch (...) {
    debugLog(u"Could not show the automation's error dialog: " + errorText(std::current_exception()));
  }
  openAutomationDialogs().erase(key);
}

QCoro::Task<void> deliverQueueOfAutomation(AppStateModel* model) {
  AppStateModel::Guard alive(*model);
  try {
    QCoro::Task<void> delivering = model->completePendingOperations();
    co_await std::move(delivering);
  } catch (...) {
    if (alive) debugLog(u"Could not deliver queued operations: " + errorText(std::current_exception()));
  }
}

// The lists the run walks must stay as they were; a change starts the run anew.
void requireSameCount(size_t before, size_t now, const char* what) {
  // The exception travels up to startAutomations, which waits and starts again with a fresh copy
  // of the list.
  if (before != now) throw std::runtime_error(std::string("the local ") + what + " changed during the pass");
}

}  // namespace

// ---- The rules the home's tick shares ------------------------------------------------

namespace automation {

// Automatic acceptance must be switched on explicitly: an unset flag, an unknown organization or a
// terminal without one counts as off.
bool automationEnabled(const AppStateModel& model) {
  const auto organizationId = model.getTerminalOrganization();
  const auto organization = organizationId ? model.getOrganizationById(*organizationId) : nullptr;
  return organization && organization->acceptOrdersAutomatically == true;
}

bool orderWaitsForAutomaticAcceptance(const AppStateModel& model, const orders::OrdersRepository& repository,
                                      const sales::Order& order) {
  // The card offers no acceptance for these: a cancelled order must not be
  // cooked, another venue's not printed here.
  if (order.canceledByClient) return false;
  const auto organization = model.getTerminalOrganization();
  // Without this test a terminal that has no organization would match an order that has no spot,
  // as two empty optionals compare equal.
  if (!organization || order.spot != organization) return false;
  if (order.waitsForAcceptance()) return true;
  // An order already cooking or with the courier was accepted before. It comes back here only
  // while its check creation is still pending, so that the check can be made up for.
  if (order.orderState == Order::stateCooking || order.orderState == Order::stateWithCourier)
    return repository.hasPendingCheckCreation(order);
  return false;
}

// Uses the same condition as acceptOrders, so the two agree on which orders wait. The automation
// switch is not looked at here; automationEnabled answers that.
bool ordersToAccept(const AppStateModel& model, const orders::OrdersRepository& repository) {
  for (const auto& order : model.recentOrders())
    if (order && orderWaitsForAutomaticAcceptance(model, repository, *order)) return true;
  return false;
}

// The cheap exclusions come first: closed, deleted, refunded, without a printable line, or held
// back. After that a single unsent printable line is enough.
bool shouldSendToKitchen(const AppStateModel& model, const sales::Check& check) {
  if (check.closedDateTime || check.deleted.value_or(false)) return false;
  if (check.fiscalReturnAmount && check.fiscalReturnAmount->toDouble() > 0) return false;
  const auto prints = [&model](const sales::Product& line) { return model.shouldPrintCheckForProduct(line); };
  if (std::none_of(check.productsOrdered.begin(), check.productsOrdered.end(),
                   [&](const auto& line) { return line && prints(*line); }))
    return false;
  if (model.automationHoldsCheck(check)) return false;
  const auto unsent = [&](const sales::Product& line) { return !line.sentToKitchen && prints(line); };
  if (!check.servings.empty()) {
    for (const auto& serving : check.servings) {
      // With servings, a line counts only through a serving that is itself unsent. A new line with
      // servingNumber 2 is no reason to send when serving 2 is marked sent, and a line without a
      // serving number is passed over.
      if (!serving || serving->sentToKitchen.value_or(false)) continue;
      for (const auto& line : check.productsOrdered)
        if (line && line->servingNumber && *line->servingNumber == serving->servingNumber && unsent(*line))
          return true;
    }
    return false;
  }
  for (const auto& line : check.productsOrdered)
    if (line && unsent(*line)) return true;
  return false;
}

// Looks only at checks that came from an online order, just as sendChecksToKitchen does.
bool checksToSend(const AppStateModel& model) {
  for (const auto& check : model.getLocalChecks())
    if (check && check->onlineOrderId && shouldSendToKitchen(model, *check)) return true;
  return false;
}

}  // namespace automation

// ---- The automation -------------------------------------------------------------------

OnlineOrderAutomation::OnlineOrderAutomation(AppStateModel& model, bool accept, bool send)
    : _model(model),
      _accept(accept),
      _send(send),
      _ordersRepository(std::make_unique<orders::OrdersRepository>()),
      _checksRepository(std::make_unique<checks::ChecksRepository>()),
      _devicesRepository(std::make_unique<references::DevicesRepository>()) {}

// Defined here because the unique_ptr members need the complete repository types when they are
// destroyed, and this file includes them.
OnlineOrderAutomation::~OnlineOrderAutomation() = default;

void OnlineOrderAutomation::setStatus(const QString& status) {
  _status = status;
  repaint();
}

void OnlineOrderAutomation::tell(const QString& key, const QString& text) {
  if (text.isEmpty()) return;
  // With no dialog handler set, the message goes to the log and no key is noted as open.
  if (!showErrorDialog) {
    debugLog(u"Online-order automation: " + text);
    return;
  }
  if (openAutomationDialogs().count(key)) return;
  // The key goes in before the dialog starts. A QCoro task begins running at once and may finish
  // before the call returns; inserted afterwards, its key would never be erased.
  openAutomationDialogs().insert(key);
  showAutomationDialog(showErrorDialog, key, text);  // not waited for: the retries go on under it
}

void OnlineOrderAutomation::setAcceptanceFlag(bool value) {
  _model.setOrderAcceptanceAlreadyInProgress(value);
  _model.notify(area::orders);
}

QCoro::Task<void> OnlineOrderAutomation::startAutomations() {
  // Keeps the object alive across the waits, so it must be owned by a shared_ptr before this is
  // called. The guard watches the model separately, since `self` does not keep that alive.
  const std::shared_ptr<OnlineOrderAutomation> self = shared_from_this();
  AppStateModel::Guard alive(_model);
  bool failed = false;
  try {
    if (_accept && _model.getAuthenticatedStaffMember()) {
      if (shown()) setStatus(acceptingStatus());
      QCoro::Task<void> accepting = acceptOrders();
      co_await std::move(accepting);
    }
    if (!alive) co_return;
    if (_send && _model.getAuthenticatedStaffMember()) {
      // Printing repeats until everything is sent or the automation is no longer shown. The
      // conditions are tested again after each wait, because either can change meanwhile.
      while (shown()) {
        setStatus(printingStatus());
        QCoro::Task<bool> sending = sendChecksToKitchen();
        const bool sent = co_await std::move(sending);
        if (!alive) co_return;
        if (sent) break;
        if (!shown()) break;
        setStatus(retryingStatus());
        QCoro::Task<void> waiting = delay(retryMs);
        co_await std::move(waiting);
        if (!alive) co_return;
      }
    }
    if (shown() && done) done();
    co_return;
  } catch (...) {
    // C++ allows no co_await inside a catch handler, so the handler only notes the failure and the
    // pause follows after it.
    failed = true;
    debugLog(u"The online-order automation stopped: " + errorText(std::current_exception()));
  }
  if (!failed || !alive || !shown()) co_return;
  QCoro::Task<void> waiting = delay(retryMs);
  co_await std::move(waiting);
  if (!alive || !shown()) co_return;
  // The new run takes its own shared pointer before this one lets go, so the object survives the
  // handover. It starts from the beginning, acceptance included.
  startAutomations();  // not waited for; this run ends
}

QCoro::Task<void> OnlineOrderAutomation::acceptOrders() {
  if (!automation::automationEnabled(_model)) co_return;
  // A copy of the list, so the walk stays valid while awaited work updates the model. The size is
  // compared before and after each acceptance, and a difference ends the walk with an exception. A
  // false result of acceptOrder does not stop it.
  const sales::OrderList snapshot = _model.recentOrders();
  for (const auto& order : snapshot) {
    requireSameCount(snapshot.size(), _model.recentOrders().size(), "orders");
    if (!order || !automation::orderWaitsForAutomaticAcceptance(_model, *_ordersRepository, *order)) continue;
    QCoro::Task<bool> accepting = acceptOrder(order);
    co_await std::move(accepting);
    requireSameCount(snapshot.size(), _model.recentOrders().size(), "orders");
  }
}

QCoro::Task<bool> OnlineOrderAutomation::acceptOrder(sales::OrderPtr order) {
  // One acceptance at a time: the flag lives in the model, so this returns at once when another
  // one is running. Each way out below clears it again, including the exception path, and a new
  // early return has to do the same, or no order could be accepted afterwards.
  if (!order || _model.orderAcceptanceAlreadyInProgress()) co_return false;
  setAcceptanceFlag(true);
  _model.setLastUpdateTime(appClock().now());
  bool result = false;
  try {
    // Changes go into a copy, so an order whose update gets no answer stays in the local list as
    // it was.
    std::shared_ptr<Order> copy = order->makeCopy();
    // An order that is here only for its missing check keeps its state; one already with the
    // courier must not go back to cooking.
    if (copy->waitsForAcceptance()) copy->orderState = Order::stateCooking;
    copy->acceptedSpot = _model.getTerminalOrganization();
    copy->acceptedDateTime = appClock().now();
    copy->version = sales::Number(copy->version.toInt() + 1);
    repaint();

    // An unpaid order for a later time is accepted without a check. A paid one, one that is due
    // now, or one whose check creation is pending gets its check. The original order is asked,
    // because the copy has already been changed.
    const bool createCheck =
        _ordersRepository->hasPendingCheckCreation(*order) || !_model.isOrderInFuture(*order) || order->paid;
    if (createCheck) copy->terminalLocalCheckCreated = true;
    const QString host = _model.mobileApiHost();
    QCoro::Task<orders::OrderUpdateAnswer> updating = _ordersRepository->updateOrder(
        host, *copy, QStringLiteral("updateAcceptedDateTime"), std::nullopt, createCheck, std::nullopt);
    const orders::OrderUpdateAnswer reply = co_await std::move(updating);
    const Json* map = std::get_if<Json>(&reply);
    // Any answer other than JSON is treated as a lost cloud connection. This comes before
    // updateInLocalOrders, so the order still waits and can be taken up again.
    if (!map) {
      _model.setCloudConnectionAlive(false);
      repaint();
      setAcceptanceFlag(false);
      repaint();
      co_return false;
    }
    // The cloud's version and time replace the local guesses: if the version was raised from 4 to
    // 5 here and the cloud answers 7, the order is stored with 7.
    copy->version = replyUpdatedVersion(*map).value_or(copy->version);
    if (const auto at = replyUpdatedDate(*map)) copy->acceptedDateTime = *at;
    _model.updateInLocalOrders(copy);

    // With either flag in the reply no check is created here, and the result is false without an
    // error dialog.
    if (replyFlag(*map, "acceptanceLock") || replyFlag(*map, "terminalLocalCheckCreated")) {
      result = false;
    } else if (createCheck) {
      // `true` leaves the current table of the terminal alone. If an earlier attempt left a steps
      // record, the call continues that check.
      QCoro::Task<bool> creating = _model.createCheckForAcceptedOrder(*copy, true);
      const bool created = co_await std::move(creating);
      if (!created) {
        repaint();
        // Takes back the flag that was set ahead of the update, so the local order does not claim
        // a check that could not be created.
        copy->terminalLocalCheckCreated = false;
        _model.updateInLocalOrders(copy);
        tell(QStringLiteral("checkCreation"),
             QStringLiteral("Произошла ошибка при создании чека. Попробуйте ещё раз с помощью кнопки ВЫБИТЬ ЧЕК."));
        setAcceptanceFlag(false);
        repaint();
        co_return false;
      }
      // Reported only once the check exists. If creation fails or throws, this is not reached.
      QCoro::Task<void> completing = _ordersRepository->completeCheckCreation(*copy);
      co_await std::move(completing);
      result = true;
    } else {
      result = true;
    }
  } catch (...) {
    // Clears the flag before passing the exception on, since startAutomations will want to accept
    // orders again after its pause.
    setAcceptanceFlag(false);
    repaint();
    throw;
  }
  repaint();
  setAcceptanceFlag(false);
  repaint();
  co_return result;
}

QCoro::Task<bool> OnlineOrderAutomation::sendChecksToKitchen() {
  // Switched off counts as done; false would make startAutomations retry over and over.
  if (!automation::automationEnabled(_model)) co_return true;
  const std::vector<CheckPtr> snapshot = _model.getLocalChecks();
  for (const CheckPtr& check : snapshot) {
    requireSameCount(snapshot.size(), _model.getLocalChecks().size(), "checks");
    if (!check || !check->onlineOrderId || !automation::shouldSendToKitchen(_model, *check)) continue;
    QCoro::Task<bool> sending = sendCheckToKitchen(check);
    const bool sent = co_await std::move(sending);
    requireSameCount(snapshot.size(), _model.getLocalChecks().size(), "checks");
    // A check held back after an unprintable text waits for the editor, not for a retry.
    if (!sent && !_model.automationHoldsCheck(*check)) co_return false;
  }
  co_return true;
}

QCoro::Task<bool> OnlineOrderAutomation::sendCheckToKitchen(CheckPtr check) {
  _model.setLastUpdateTime(appClock().now());
  // The time is set and saved before printing starts, and taken back below if a device fails.
  check->sentToKitchenDateTime = appClock().now().toUtc();
  {
    QCoro::Task<void> saving = _model.updateInLocalChecks(check, true);
    co_await std::move(saving);
  }
  const int guestsNumber = _maxGuestsNumber(check->servings);
  // Reset for each check. printKitchenCheck sets it when a device rejects the text, and it is read
  // after printing to decide whether to hold the check.
  _textRejected = false;
  QCoro::Task<PrintAnswer> printing = printKitchenChecks(check, guestsNumber);
  const PrintAnswer answer = co_await std::move(printing);

  if (isAutomationPrintError(answer)) {
    // Makes the check count as unsent, so that the next pass takes it up. Lines already on paper
    // are still in _printed and are left out for the device that printed them. A rejected text
    // would fail the same way each time, so such a check is held instead of retried.
    check->sentToKitchenDateTime = std::nullopt;
    if (!check->servings.empty()) checks::markServingsSent(*check, false);
    else checks::markProductsSent(*check, false);
    QCoro::Task<void> saving = _model.updateInLocalChecks(check, true);
    co_await std::move(saving);
    if (_textRejected) _model.holdCheckFromAutomation(*check);
    co_return false;
  }

  // Marks, number and times are set before the check is serialised, so the queued operation
  // describes the check as sent.
  checks::markServingsSent(*check, true);
  checks::markProductsSent(*check, true);
  check->checkOperationNumber = sales::Number((check->checkOperationNumber ? check->checkOperationNumber->toInt() : 0) + 1);
  check->productsDateTimes = _model.updateProductsSentToKitchenDatetimes(*check);
  const bool tableMode = !check->servings.empty();
  Json data = Json::object();
  data["checkTechnicalName"] = u8(check->checkTechnicalName);
  data["check"] = check->toJson();
  data["tableMode"] = tableMode;
  PendingOperation operation = PendingOperation::generateNewPendingOperationV3(
      check->checkHumanName, check->checkOperationNumber, check->checkTechnicalName, data, _model.getTerminalId(),
      QStringLiteral("SEND_CHECK_TO_KITCHEN"));
  {
    QCoro::Task<void> queued = _model.addToPendingOperations(std::move(operation));
    co_await std::move(queued);
  }
  {
    QCoro::Task<void> saving = _model.updateInLocalChecks(check, true);
    co_await std::move(saving);
  }
  // Everything is out: the devices' memory of this check has served.
  std::erase_if(_printed, [&check](const PrintedKey& key) { return std::get<0>(key) == check->checkTechnicalName; });
  deliverQueueOfAutomation(&_model);  // not waited for
  if (tableMode) _model.startTablesReload();
  co_return true;
}

QCoro::Task<OnlineOrderAutomation::PrintAnswer> OnlineOrderAutomation::printKitchenChecks(CheckPtr check,
                                                                                          int guestsNumber) {
  // A check without servings prints in one go, with no serving number and no guest count on the
  // ticket.
  if (check->servings.empty()) {
    QCoro::Task<PrintAnswer> printing =
        printForCookingPlaces(check, check->productsOrdered, std::nullopt, std::nullopt, std::nullopt);
    co_return co_await std::move(printing);
  }
  // Counts the servings printed in this pass and is not the serving's own number. If serving 1 is
  // sent, serving 2 has no lines and serving 3 has some, the ticket shows 1, while 3 goes along as
  // the key for the print memory.
  qint64 counter = 0;
  // A copy of the list keeps the loop valid across the waits. Its entries are shared pointers, so
  // the sent mark set below lands on the check's own servings.
  const sales::ServingList servings = check->servings;
  for (const auto& serving : servings) {
    if (!serving || serving->sentToKitchen.value_or(false)) continue;
    sales::ProductList lines;
    for (const auto& line : check->productsOrdered)
      if (line && line->servingNumber && *line->servingNumber == serving->servingNumber) lines.push_back(line);
    if (lines.empty()) continue;
    ++counter;
    QCoro::Task<PrintAnswer> printing =
        printForCookingPlaces(check, lines, counter, guestsNumber, serving->servingNumber.toInt());
    const PrintAnswer answer = co_await std::move(printing);
    if (isAutomationPrintError(answer)) co_return answer;
    serving->sentToKitchen = true;
    QCoro::Task<void> saving = _model.updateInLocalChecks(check, true);
    co_await std::move(saving);
  }
  co_return std::nullopt;
}

std::vector<OnlineOrderAutomation::DevicePtr> OnlineOrderAutomation::_findKitchenDevicesForCookingPlace(
    const QString& cookingPlaceId) const {
  std::vector<DevicePtr> found;
  const std::optional<QString> organization = _model.getTerminalOrganization();
  for (const DevicePtr& device : _model.devices()) {
    if (!device || device->cookingPlaces.isEmpty()) continue;
    if (device->organizationId != organization) continue;
    // Label printers are left out altogether, and receipt printers must be bound to this terminal.
    // Other device types need only the same organization and the cooking place.
    if (device->type == QLatin1String(labelPrinterTypeOfAutomation)) continue;
    if (device->type == QLatin1String(receiptPrinterTypeOfAutomation) && !_model.isDeviceBindedToCurrentTerminal(*device))
      continue;
    if (device->cookingPlaces.contains(cookingPlaceId)) found.push_back(device);
  }
  return found;
}

// Identifies a device for the print memory and for open dialogs. Without an id the key is put
// together from the connection fields: a POS_PRINTER named Bar with just port 9100 gives
// `POS_PRINTER||9100||Bar`. Changing one of these fields makes it a different device here.
QString OnlineOrderAutomation::deviceKey(const sales::PrinterDevice& device) {
  if (device.id && !device.id->isEmpty()) return *device.id;
  return device.type + u'|' + device.ipAddress.value_or(QString()) + u'|' +
         QString::number(device.port.value_or(0)) + u'|' + device.macAddress.value_or(QString()) + u'|' +
         device.name.value_or(QString());
}

// A line that belongs to two cooking places is printed for both. An empty answer means no device
// reported an error, which includes the case where nothing was due.
QCoro::Task<OnlineOrderAutomation::PrintAnswer> OnlineOrderAutomation::printForCookingPlaces(
    CheckPtr check, sales::ProductList lines, std::optional<qint64> servingNumber, std::optional<int> guestsNumber,
    std::optional<qint64> servingKey) {
  const auto places = _model.getCookingPlaces();
  for (const auto& place : places) {
    if (!place || !place->id || !place->printChecks.value_or(false)) continue;
    sales::ProductList placeLines;
    for (const auto& line : lines)
      if (line && !line->sentToKitchen && line->cookingPlaces.contains(*place->id)) placeLines.push_back(line);
    if (placeLines.empty()) continue;
    const std::vector<DevicePtr> devices = _findKitchenDevicesForCookingPlace(*place->id);
    for (const DevicePtr& device : devices) {
      const QString key = deviceKey(*device);
      const auto printedKey = [&](const sales::Product& line) {
        // Serving, place, device and line all belong to the key, so the same line may still go to
        // another place or device. -1 stands for a check without servings, and the line's id steps
        // in when it has no unique id in the check.
        return PrintedKey{check->checkTechnicalName, servingKey.value_or(-1), *place->id, key,
                          line.uniqueIdInCheck.value_or(line.id)};
      };
      // A device prints only what it has not printed in an earlier pass.
      sales::ProductList due;
      for (const auto& line : placeLines)
        if (!_printed.count(printedKey(*line))) due.push_back(line);
      if (due.empty()) continue;
      PrintAnswer answer;
      if (device->type == QLatin1String(receiptPrinterTypeOfAutomation)) {
        QCoro::Task<PrintAnswer> printing = printKitchenCheck(check, device, guestsNumber, due, servingNumber);
        answer = co_await std::move(printing);
      } else {
        QCoro::Task<PrintAnswer> printing =
            printKitchenCheckOnFiscalRegistrator(check, device, guestsNumber, due, servingNumber);
        answer = co_await std::move(printing);
      }
      // Stops at the first failure. With two devices where the first printed and the second
      // failed, the next pass goes to the second alone, because the first one's lines are already
      // remembered.
      if (isAutomationPrintError(answer)) co_return automationPrintError();
      for (const auto& line : due) _printed.insert(printedKey(*line));
      // The pause follows a real print; devices with nothing due are passed without waiting.
      QCoro::Task<void> pause = delay(pauseAfterDeviceMs);
      co_await std::move(pause);
    }
  }
  co_return std::nullopt;
}

QCoro::Task<OnlineOrderAutomation::PrintAnswer> OnlineOrderAutomation::printKitchenCheck(
    CheckPtr check, DevicePtr device, std::optional<int> guestsNumber, sales::ProductList lines,
    std::optional<qint64> servingNumber) {
  kitchen::KitchenTicketContext context;
  context.check = check;
  if (const auto& member = _model.getAuthenticatedStaffMember()) context.staffName = member->name;
  context.currentTableName = check->tableName.value_or(QString());
  context.automatic = true;
  QCoro::Task<kitchen::KitchenTicketResult> printing =
      kitchen::printKitchenCheck(*device, std::move(context), guestsNumber, std::move(lines), servingNumber);
  const kitchen::KitchenTicketResult result = co_await std::move(printing);
  if (result.printed) co_return std::nullopt;
  // Remembered until sendCheckToKitchen reads it, because the plain error answer cannot tell a
  // rejected text from an unreachable printer.
  if (result.textRejected) _textRejected = true;
  tell(deviceKey(*device), result.message);
  co_return automationPrintError();
}

QCoro::Task<OnlineOrderAutomation::PrintAnswer> OnlineOrderAutomation::printKitchenCheckOnFiscalRegistrator(
    CheckPtr check, DevicePtr device, std::optional<int> guestsNumber, sales::ProductList lines,
    std::optional<qint64> servingNumber) {
  kitchen::RegisterTicketInput input;
  input.servingNumber = servingNumber;
  if (guestsNumber) input.guestsNumber = *guestsNumber;
  if (const auto& member = _model.getAuthenticatedStaffMember()) input.staffName = member->name;
  input.now = appClock().now();
  input.lines = std::move(lines);
  Json payload = kitchen::onlineKitchenCheckPayload(*check, *device, input);

  // Stays empty when no relay box is found or the device type has no channel method. The switch
  // below then judges the empty reply like one from the register.
  std::optional<QString> reply;
  try {
    if (fiscal_registers::isAttachedToRelayBox(*device)) {
      // One box, the register organization's: a second would print a second ticket.
      const DevicePtr box = fiscal_registers::relayBoxForRegister(registerRouteOf(_model), *device);
      if (box) {
        QCoro::Task<fiscal_registers::RegisterReply> sending = fiscal_registers::sendRelayCommand(
            fiscal_registers::RegisterCommand::printKitchenCheck, device->type, box->port, box->ipAddress,
            std::nullopt, std::move(payload));
        reply = co_await std::move(sending);
      }
    } else {
      const QString method =
          fiscal_registers::channelMethod(fiscal_registers::RegisterCommand::printKitchenCheck, device->type);
      if (!method.isEmpty()) {
        QCoro::Task<std::optional<QString>> calling =
            _model.kitchenSendHost().callPrintingChannel(method, kitchen::kitchenChannelArguments(payload, *device));
        reply = co_await std::move(calling);
      }
    }
  } catch (const fiscal_registers::PrintingChannelError& e) {
    // A channel error is only logged, with no dialog, and counts as a failed print, so the check
    // is retried. Other exceptions are not caught here and restart the whole run.
    debugLog(QStringLiteral("Could not send the kitchen ticket to register \"") + device->name.value_or(QString()) +
             QStringLiteral("\": ") + QString::fromUtf8(e.what()));
    co_return automationPrintError();
  }
  // Only a reply read as printed is a success. The other two differ in the message shown, under
  // the device's key, and both lead to a retry.
  switch (kitchen::interpretKitchenRegisterReply(reply)) {
    case kitchen::RegisterReplyMeaning::printed:
      co_return std::nullopt;
    case kitchen::RegisterReplyMeaning::noAnswer:
      tell(deviceKey(*device), kitchen::registerUnreachableText(*device));
      break;
    case kitchen::RegisterReplyMeaning::refused:
      tell(deviceKey(*device), kitchen::registerRefusedText(*device));
      break;
  }
  co_return automationPrintError();
}

int OnlineOrderAutomation::_maxGuestsNumber(const sales::ServingList& servings) {
  return checks::maxGuestsNumber(servings);
}

}  // namespace zelmora
