/*
 * Sends the edited check to the kitchen: it picks the lines to print, routes them by cooking place
 * to devices, and records the result on the check. Full tickets and change tickets meet in one
 * routing loop, which hands each device either to the host's receipt printing or to the register
 * path. An empty answer means success and a printError object means failure, and the first failure
 * travels back up and stops the rest. The send stamps and saves the check before printing, then
 * either undoes its marks or completes them, so those steps must keep their order.
 */
#include "services/kitchen/kitchen_send.h"

#include "services/fiscal_registers/register_commands.h"
#include "services/fiscal_registers/register_router.h"
#include "services/kitchen/kitchen_check_parts.h"
#include "services/kitchen/kitchen_register_tickets.h"
#include "utils/clock.h"
#include "utils/debug_log.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::kitchen {

namespace {

// Clears the send-to-kitchen flag however the send ends.
struct SendFlagOfKitchenSend {
  // The flag is raised on construction and dropped in the destructor, so early returns and
  // exceptions in the send also clear it.
  explicit SendFlagOfKitchenSend(KitchenSendHost& h) : host(h) { host.setSendToKitchenLoading(true); }
  ~SendFlagOfKitchenSend() { host.setSendToKitchenLoading(false); }
  // A copy would drop the flag when it is destroyed, while the send is still running.
  SendFlagOfKitchenSend(const SendFlagOfKitchenSend&) = delete;
  SendFlagOfKitchenSend& operator=(const SendFlagOfKitchenSend&) = delete;
  KitchenSendHost& host;
};

}  // namespace

PrintAnswer printError() { return Json{{"printError", true}}; }

// An empty answer is a success. The object test comes before the key lookup because the JSON
// library throws when a key is looked up by value on anything else.
bool isPrintError(const PrintAnswer& answer) {
  return answer && answer->is_object() && answer->value("printError", false) == true;
}

KitchenSend::KitchenSend(KitchenSendHost& host, CheckPtr editedCheck, bool reservationMode)
    : _host(host), _check(std::move(editedCheck)), _reservationMode(reservationMode) {}

// ---- Filters ------------------------------------------------------------------

bool KitchenSend::_filterProductForCookingPlace(const sales::CookingPlace& place, bool skipSentToKitchen,
                                                const sales::Product& line) {
  // The sent mark matters only when the caller asks to skip sent lines; change tickets and
  // reservation prints pass false.
  if (skipSentToKitchen && line.sentToKitchen) return false;
  return place.id && line.cookingPlaces.contains(*place.id);
}

std::vector<DevicePtr> KitchenSend::_findKitchenDevicesForCookingPlace(const QString& cookingPlaceId) const {
  std::vector<DevicePtr> found;
  const std::optional<QString> organization = _host.terminalOrganization();
  for (const DevicePtr& device : _host.devices()) {
    if (!device || device->cookingPlaces.isEmpty()) continue;
    // A device must belong to the terminal's organization. Label printers are left out of this
    // route. Receipt printers must also be bound to this terminal, whereas registers need no such
    // binding.
    if (device->organizationId != organization) continue;
    if (device->type == QLatin1String(labelPrinterType)) continue;
    if (device->type == QLatin1String(receiptPrinterType) && !_host.isDeviceBoundToThisTerminal(*device))
      continue;
    if (device->cookingPlaces.contains(cookingPlaceId)) found.push_back(device);
  }
  return found;
}

sales::ProductList KitchenSend::_productsForServingAndTablePerson(const sales::Check& check,
                                                                  const sales::Serving& serving) {
  // Lines come out grouped by guest, in the serving's own guest order. A serving without a guest
  // list yields nothing, and neither does a line whose guest is not on that list.
  sales::ProductList lines;
  forEachServingGuestLine(check, serving,
                          [&](const std::shared_ptr<sales::Product>& line, const sales::Number&) { lines.push_back(line); });
  return lines;
}

bool KitchenSend::hasEmptyUnsentServing() const {
  if (!_check) return false;
  // Gathers the snapshots the host holds for this check's servings, so that the shared rule can
  // compare them with the current lines. A serving without a snapshot has no entry.
  checks::ServingKitchenSnapshots snapshots;
  for (const auto& serving : _check->servings) {
    if (!serving) continue;
    const QString key = checks::servingKitchenSnapshotKey(*_check, serving->servingNumber);
    if (const checks::LineCopies* s = _host.servingSnapshot(key)) snapshots.emplace(key, *s);
  }
  return checks::hasEmptyUnsentServing(*_check, snapshots,
                                       [this](const sales::Product& l) { return _host.shouldPrintCheckForProduct(l); });
}

// ---- The send ---------------------------------------------------------------------

QCoro::Task<void> KitchenSend::sendToKitchen() {
  // Held locally so that the whole send, including the undo, works on the same check even if the
  // member changes during a wait.
  const CheckPtr check = _check;
  if (!check) co_return;
  KitchenSendHost& host = _host;
  SendFlagOfKitchenSend flag(host);

  // The marks as they were, so that a failure undoes only this attempt.
  const std::optional<DateTime> sentBefore = check->sentToKitchenDateTime;
  // Each old value is kept with a pointer to its object, not a position, so the undo still reaches
  // the right serving if the lists are reordered while printing.
  std::vector<std::pair<std::shared_ptr<sales::Serving>, std::optional<bool>>> servingsBefore;
  for (const auto& s : check->servings)
    if (s) servingsBefore.emplace_back(s, s->sentToKitchen);
  std::vector<std::pair<std::shared_ptr<sales::Product>, bool>> linesBefore;
  for (const auto& l : check->productsOrdered)
    if (l) linesBefore.emplace_back(l, l->sentToKitchen);

  host.recordLocalEdit();
  // The stamp is set and saved before the first ticket goes out; a failed print puts the earlier
  // value back below.
  check->sentToKitchenDateTime = host.now().toUtc();
  {
    auto saved = host.saveCheck(check);
    co_await std::move(saved);
  }
  const int guests = checks::maxGuestsNumber(check->servings);
  PrintAnswer answer;
  // A set callback replaces the built-in printing. It is copied first so that its captures outlive
  // the wait.
  if (printing) {
    const auto print = printing;
    auto task = print(guests);
    answer = co_await std::move(task);
  } else {
    auto task = printKitchenChecks(guests);
    answer = co_await std::move(task);
  }

  // The check's time and the line marks return to their old values. The operation number has not
  // been advanced yet, and nothing has been queued.
  if (isPrintError(answer)) {
    check->sentToKitchenDateTime = sentBefore;
    for (const auto& [serving, was] : servingsBefore) {
      // A serving this attempt printed on all its devices stays sent.
      const bool printedNow = !was.value_or(false) && serving->sentToKitchen.value_or(false);
      // Say two servings are unsent, the first prints and the second fails. The first went from
      // unsent to sent, so it keeps its mark and the next attempt skips it; the second gets its
      // old value back.
      if (!printedNow) serving->sentToKitchen = was;
    }
    for (const auto& [line, was] : linesBefore) line->sentToKitchen = was;
    auto saved = host.saveCheck(check);
    co_await std::move(saved);
    co_return;
  }

  // Marks, number and times are all set before queueing, so the queued operation sees the finished
  // state.
  markServingsAsPrinted();
  markProductsAsPrinted();
  // An unset number counts as 0: the first send writes 1, and a check at 3 goes to 4.
  const qint64 next = (check->checkOperationNumber ? check->checkOperationNumber->toInt() : 0) + 1;
  check->checkOperationNumber = sales::Number(next);
  check->productsDateTimes = host.updateProductsSentToKitchenDatetimes(*check);
  // When queueing is off, the delivery is not started either, but the check is still saved. The
  // flag passed on tells whether the check has servings.
  if (queueOperations) {
    auto queued = host.queueSendToKitchen(check, !check->servings.empty());
    co_await std::move(queued);
    host.startQueueDelivery();
  }
  {
    auto saved = host.saveCheck(check);
    co_await std::move(saved);
  }
  if (host.tableModeOn()) host.reloadTables();
}

QCoro::Task<PrintAnswer> KitchenSend::printKitchenChecks(int guestsNumber) {
  const CheckPtr check = _check;
  // No check is reported as an error, not as an empty success, so a caller does not mark anything
  // as printed.
  if (!check) co_return printError();

  if (!check->servings.empty()) {
    // Counts the unsent servings of this pass, not their stored numbers. With serving 1 already
    // sent and 2 and 3 waiting, their full tickets carry 1 and 2.
    qint64 running = 0;
    const sales::ServingList servings = check->servings;
    for (const auto& serving : servings) {
      if (!serving || serving->sentToKitchen.value_or(false)) continue;
      // Every unsent serving takes a number, also one that prints nothing.
      ++running;
      const QString key = checks::servingKitchenSnapshotKey(*check, serving->servingNumber);
      const checks::LineCopies* stored = _host.servingSnapshot(key);
      if (!stored) {
        sales::ProductList lines = _productsForServingAndTablePerson(*check, *serving);
        // A serving without lines is passed over without being marked here.
        if (lines.empty()) continue;
        auto printing = printForCookingPlaces(std::move(lines), guestsNumber, running);
        const PrintAnswer answer = co_await std::move(printing);
        if (isPrintError(answer)) co_return answer;
        // Marked and saved after each serving, so that a failure at a later one does not print
        // this one again on the next attempt.
        serving->sentToKitchen = true;
        auto saved = _host.saveCheck(check);
        co_await std::move(saved);
        continue;
      }
      // Copied before any wait, because the pointer leads into the host's storage, which may
      // change while the tickets print.
      sales::ProductList before = *stored;
      sales::ProductList after;
      // Here lines are matched by serving number alone, whatever their guest, unlike the full
      // ticket above.
      for (const auto& line : check->productsOrdered)
        if (line && sameKitchenNumber(line->servingNumber, serving->servingNumber)) after.push_back(line);
      auto tickets = _changeTickets(std::move(before), std::move(after), guestsNumber, serving,
                                    QStringLiteral("ОТМЕНА ПОЗИЦИЙ!!"), QStringLiteral("ДОБАВЛЕНИЕ ПОЗИЦИЙ!"));
      const PrintAnswer answer = co_await std::move(tickets);
      if (isPrintError(answer)) co_return answer;
      serving->sentToKitchen = true;
      {
        // The snapshot is removed only after the change tickets came through. On an error the
        // method has already returned, so the snapshot remains for the next comparison.
        auto removed = _host.removeServingSnapshot(key);
        co_await std::move(removed);
      }
      auto saved = _host.saveCheck(check);
      co_await std::move(saved);
    }
    co_return std::nullopt;
  }

  // A check without servings is compared as a whole, with its technical name as the snapshot key.
  // With no snapshot it prints a plain full ticket.
  const checks::LineCopies* stored = _host.quickSnapshot(check->checkTechnicalName);
  if (!stored) {
    auto printing = printForCookingPlaces(check->productsOrdered);
    co_return co_await std::move(printing);
  }
  sales::ProductList before = *stored;
  // The change ticket wants a serving, so one numbered 0 is made for it. It is not added to the
  // check.
  auto quickServing = std::make_shared<sales::Serving>();
  quickServing->servingNumber = sales::Number(qint64(0));
  auto tickets = _changeTickets(std::move(before), check->productsOrdered, 0, quickServing,
                                QStringLiteral("ОТМЕНА ПОЗИЦИИ!"), QStringLiteral("ДОБАВИТЬ ПОЗИЦИИ!"));
  const PrintAnswer answer = co_await std::move(tickets);
  if (isPrintError(answer)) co_return answer;
  auto removed = _host.removeQuickSnapshot(check->checkTechnicalName);
  co_await std::move(removed);
  co_return std::nullopt;
}

QCoro::Task<PrintAnswer> KitchenSend::_changeTickets(sales::ProductList before, sales::ProductList after,
                                                     int guestsNumber, std::shared_ptr<sales::Serving> serving,
                                                     QString cancelTitle, QString addTitle) {
  // Splits the difference between the old and new lines into cancelled and added ones.
  // Cancellations print first, and if that fails the additions are not printed. When both lists
  // are empty nothing prints and the result is a success.
  const KitchenChange change = _host.kitchenDelta(before, after);
  if (!change.toCancel.empty()) {
    auto printing = printKitchenNotificationForCookingPlaces(guestsNumber, change.toCancel, serving, cancelTitle);
    const PrintAnswer answer = co_await std::move(printing);
    if (isPrintError(answer)) co_return answer;
  }
  if (!change.toAdd.empty()) {
    auto printing = printKitchenNotificationForCookingPlaces(guestsNumber, change.toAdd, serving, addTitle);
    const PrintAnswer answer = co_await std::move(printing);
    if (isPrintError(answer)) co_return answer;
  }
  co_return std::nullopt;
}

// ---- Routes ---------------------------------------------------------------------

QCoro::Task<PrintAnswer> KitchenSend::printForCookingPlaces(sales::ProductList lines, std::optional<int> guestsNumber,
                                                            std::optional<qint64> servingNumber,
                                                            bool skipSentToKitchen) {
  RouteJob job{RouteKind::fullTicket, std::move(lines), guestsNumber, servingNumber, skipSentToKitchen, {}};
  auto route = _route(std::move(job));
  co_return co_await std::move(route);
}

QCoro::Task<PrintAnswer> KitchenSend::printKitchenNotificationForCookingPlaces(int guestsNumber,
                                                                               sales::ProductList lines,
                                                                               std::shared_ptr<sales::Serving> serving,
                                                                               QString title) {
  // A missing serving is sent as number 0.
  const qint64 servingNumber = serving ? serving->servingNumber.toInt() : 0;
  RouteJob job{RouteKind::changeTicket, std::move(lines), guestsNumber, servingNumber, false, std::move(title)};
  auto route = _route(std::move(job));
  co_return co_await std::move(route);
}

QCoro::Task<PrintAnswer> KitchenSend::printKitchenNotifications(std::shared_ptr<sales::Serving> serving,
                                                                int guestsNumber) {
  const CheckPtr check = _check;
  if (!check || !serving) co_return printError();
  // Prints the serving's present lines under a call to prepare it; sent marks are neither checked
  // nor changed here.
  sales::ProductList lines = _productsForServingAndTablePerson(*check, *serving);
  auto route = printKitchenNotificationForCookingPlaces(guestsNumber, std::move(lines), serving,
                                                        QStringLiteral("ГОТОВИТЬ ПОДАЧУ!"));
  co_return co_await std::move(route);
}

// Goes through the cooking places and, for each one, through its devices. A line assigned to two
// places prints at both, and a place with several matching devices prints its ticket on each. Job
// lines that match no printing place are passed over without an error.
QCoro::Task<PrintAnswer> KitchenSend::_route(RouteJob job) {
  const std::vector<std::shared_ptr<sales::CookingPlace>> places = _host.cookingPlaces();
  for (const auto& place : places) {
    // A place prints only if its setting says so explicitly; an unset one counts as off.
    if (!place || !place->id || !place->printChecks.value_or(false)) continue;
    sales::ProductList lines;
    for (const auto& line : job.lines)
      if (line && _filterProductForCookingPlace(*place, job.skipSentToKitchen, *line)) lines.push_back(line);
    // Skips the device search and avoids an empty ticket when nothing in the job belongs to this
    // place.
    if (lines.empty()) continue;
    const std::vector<DevicePtr> devices = _findKitchenDevicesForCookingPlace(*place->id);
    for (const DevicePtr& device : devices) {
      PrintAnswer answer;
      if (device->type == QLatin1String(receiptPrinterType)) {
        ReceiptTicket ticket;
        ticket.device = device;
        ticket.check = _check;  // the printed check, also in reservation mode
        ticket.guestsNumber = job.guestsNumber;
        ticket.lines = lines;
        ticket.reservationMode = _reservationMode;
        // A full ticket carries a serving number, a change ticket a title, so a receipt ticket has
        // only one of the two set by this loop.
        if (job.kind == RouteKind::fullTicket) ticket.servingNumber = job.servingNumber;
        else ticket.title = job.title;
        auto printing = _host.printReceiptTicket(std::move(ticket));
        const std::optional<QString> failure = co_await std::move(printing);
        if (failure) {
          // Any returned text means failure, even an empty one; the empty text only means there is
          // nothing to show the user.
          if (!failure->isEmpty()) {
            auto told = _host.tellUser(*failure);
            co_await std::move(told);
          }
          answer = printError();
        }
      } else if (job.kind == RouteKind::fullTicket) {
        auto printing = printKitchenCheckOnFiscalRegistrator(device, job.guestsNumber, lines, job.servingNumber);
        answer = co_await std::move(printing);
      } else {
        auto printing = printKitchenNotificationOnFiscalRegistrator(device, job.guestsNumber.value_or(0), lines,
                                                                    job.servingNumber.value_or(0), job.title);
        answer = co_await std::move(printing);
      }
      // The first failure ends the route, so later devices and places get nothing. Tickets already
      // printed are not taken back.
      if (isPrintError(answer)) co_return answer;
      // Waits after each device that succeeded, the last one included, before the next ticket or
      // the return.
      auto pause = delay(pauseAfterDeviceMs);
      co_await std::move(pause);
    }
  }
  co_return std::nullopt;
}

// ---- Registers ---------------------------------------------------------------------

QCoro::Task<PrintAnswer> KitchenSend::printKitchenCheckOnFiscalRegistrator(DevicePtr device,
                                                                           std::optional<int> guestsNumber,
                                                                           sales::ProductList lines,
                                                                           std::optional<qint64> servingNumber) {
  if (!device) co_return printError();
  // In reservation mode the check is the one stored by this object; otherwise it is whichever
  // check the host has open at this moment.
  const CheckPtr check = _reservationMode ? _check : _host.currentCheck();
  RegisterTicketInput input;
  input.servingNumber = servingNumber;
  if (guestsNumber) input.guestsNumber = *guestsNumber;
  input.staffName = _host.staffName();
  input.now = _host.now();
  input.lines = std::move(lines);
  // Outside reservation mode the value stays empty, and the full ticket then sends the key as
  // null.
  if (check && _reservationMode) input.reservationNumber = check->checkHumanName;
  // A ticket needs both a check and a staff name. Without either the user sees the refusal text
  // and the route stops before the register is contacted.
  if (!check || !input.staffName) {
    auto told = _host.tellUser(registerRefusedText(*device));
    co_await std::move(told);
    co_return printError();
  }
  auto sending = _onRegister(RegisterTicketKind::check, device, kitchenCheckPayload(*check, *device, input));
  co_return co_await std::move(sending);
}

QCoro::Task<PrintAnswer> KitchenSend::printKitchenNotificationOnFiscalRegistrator(DevicePtr device, int guestsNumber,
                                                                                  sales::ProductList lines,
                                                                                  qint64 servingNumber,
                                                                                  QString title) {
  if (!device) co_return printError();
  // The notification reads the host's current check in both modes, and sets no reservation number
  // because its payload has no such key.
  const CheckPtr check = _host.currentCheck();
  RegisterTicketInput input;
  input.servingNumber = servingNumber;
  input.guestsNumber = guestsNumber;
  input.staffName = _host.staffName();
  input.now = _host.now();
  input.lines = std::move(lines);
  if (!check || !input.staffName) {
    auto told = _host.tellUser(registerRefusedText(*device));
    co_await std::move(told);
    co_return printError();
  }
  auto sending = _onRegister(RegisterTicketKind::notification, device,
                             kitchenNotificationPayload(*check, *device, input, title));
  co_return co_await std::move(sending);
}

// Sends a finished payload to one register and turns the outcome into an answer. The user is told
// of a failure here, so callers pass the error on without another message.
QCoro::Task<PrintAnswer> KitchenSend::_onRegister(RegisterTicketKind kind, DevicePtr device, Json payload) {
  std::optional<QString> reply;
  bool raised = false;
  try {
    if (fiscal_registers::isAttachedToRelayBox(*device)) {
      // One box: the terminal organization's; its reply alone decides.
      const DevicePtr box = _host.relayBox();
      // Without a box the reply stays empty, which is read as no answer and shows the "no
      // connection" text.
      if (box) {
        auto sending = _host.sendToRelayBox(kind, box, device->type, std::move(payload));
        reply = co_await std::move(sending);
      }
    } else {
      const auto command = kind == RegisterTicketKind::check ? fiscal_registers::RegisterCommand::printKitchenCheck
                                                             : fiscal_registers::RegisterCommand::printKitchenNotification;
      const QString method = fiscal_registers::channelMethod(command, device->type);
      // An empty method name means there is no call to make for this type; the reply stays empty
      // and also ends as no answer.
      if (!method.isEmpty()) {
        // The Bluetooth address is added only on this path; the relay box gets the payload as it
        // was built.
        auto calling = _host.callPrintingChannel(method, kitchenChannelArguments(payload, *device));
        reply = co_await std::move(calling);
      }
    }
  } catch (const std::exception& e) {
    // An exception would otherwise look like a missing reply. This flag turns it into a refusal,
    // so the user sees the refusal text and not the "no connection" one.
    raised = true;
    debugLog(QStringLiteral("Could not send the kitchen ticket to register \"") + device->name.value_or(QString()) +
             QStringLiteral("\": ") + QString::fromUtf8(e.what()));
  }
  RegisterReplyMeaning meaning = raised ? RegisterReplyMeaning::refused : interpretKitchenRegisterReply(reply);
  if (meaning == RegisterReplyMeaning::printed) co_return std::nullopt;
  const QString text =
      meaning == RegisterReplyMeaning::refused ? registerRefusedText(*device) : registerUnreachableText(*device);
  auto told = _host.tellUser(text);
  co_await std::move(told);
  co_return printError();
}

}  // namespace zelmora::kitchen
