/*
 * Runs the terminal's own register commands and reads their replies into plain results. Each
 * routed operation first settles the cases that need no register, then takes one of two roads: the
 * relay box for a register attached to one, the printing channel for the others. Both roads end in
 * the same optional reply text, which is decoded once after they meet. The two reports skip the
 * routing and return the channel's text undecoded. Nothing is kept between calls.
 */
#include "services/fiscal_registers/routed_register_operations.h"

#include "records/printer_device.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <exception>

namespace zelmora::fiscal_registers {

namespace {

// Handed to callWaiting together with the wait. Read as a reply it is an object with neither
// `errorString` nor the expected key, so the paper check answers true and the marking-code check
// 0.
const QString channelTimeoutReply = QStringLiteral(R"({"error":"Request timed out"})");
constexpr qint64 paperCheckWaitMs = 5000;
constexpr qint64 kmCodeWaitMs = 10000;

// The reply as an object; anything else fails the call.
Json decodeReply(const QString& reply) {
  Json value = parseJson(reply.toUtf8());
  if (!value.is_object()) throw JsonReadError("The register's reply is not a JSON object");
  return value;
}

// A null `errorString` counts as no error; any other value counts as one, even an empty text.
bool hasErrorString(const Json& reply) {
  const auto it = reply.find("errorString");
  return it != reply.end() && !it->is_null();
}

// Treats a missing key and a null value alike. The pointer leads into `reply`, which has to
// outlive it.
const Json* nonNull(const Json& reply, const char* key) {
  const auto it = reply.find(key);
  return it == reply.end() || it->is_null() ? nullptr : &*it;
}

// Returns a reference, so `own` must live until the call is finished. That is why the callers
// declare it as a local of the coroutine, outside the try block, and do not pass a temporary.
const PrintingChannel& channelOf(const RegisterRoute& route, const PrintingChannel& own) {
  return route.channel ? *route.channel : own;
}

bool isRegisterType(const QString& type) { return type == u"ATOL" || type == u"SHTRIKH"; }

Json noRegisterAnswer() { return Json{{"errorString", noRegisterText}}; }

// A relay-road command of a routed operation: one box, or none.
QCoro::Task<RegisterReply> relayRoad(RegisterCommand command, const RegisterRoute& route,
                                     const sales::PrinterDevice& device, Json payload) {
  // `route` and `device` are references into the caller's coroutine; they stay valid because the
  // caller awaits this task before it ends.
  const std::shared_ptr<sales::PrinterDevice> box = relayBoxForRegister(route, device);
  if (!box) co_return std::nullopt;
  const std::optional<QString> deviceType = device.type;
  // Port and address are the box's, while type and serial number describe the register behind it,
  // whose `macAddress` serves as the serial number. Mixing the two up would address the wrong
  // device.
  QCoro::Task<RegisterReply> sending =
      sendRelayCommand(command, deviceType, box->port, box->ipAddress, device.macAddress, std::move(payload));
  co_return co_await std::move(sending);
}

// "FAIL" is not JSON and has to be caught before decoding, or it would raise instead of giving
// none. An object that holds an `errorString` is passed on as it is, for the caller to read.
std::optional<Json> transactionResult(const RegisterReply& reply) {
  if (!reply || *reply == u"FAIL") return std::nullopt;
  return decodeReply(*reply);
}

}  // namespace

QCoro::Task<bool> checkIfFiscalPrinterHasPaperAndIsClosed(RegisterRoute route,
                                                         std::shared_ptr<sales::PrinterDevice> device) {
  if (!device) co_return true;
  RegisterReply reply;
  if (isAttachedToRelayBox(*device)) {
    QCoro::Task<RegisterReply> asking =
        relayRoad(RegisterCommand::doesPrinterHavePaperAndIsClosed, route, *device, Json());
    reply = co_await std::move(asking);
  } else {
    // A type without this command is not asked and counts as ready.
    if (!isRegisterType(device->type)) co_return true;
    const PrintingChannel own;
    const BluetoothArgument bluetooth = atolBluetoothArgument(*device);
    // Only a failed channel call is turned into "ready" here. A reply that cannot be decoded is
    // read outside the try block and reaches the caller as an exception.
    try {
      QCoro::Task<std::optional<QString>> asking = channelOf(route, own).callWaiting(
          channelMethod(RegisterCommand::doesPrinterHavePaperAndIsClosed, device->type),
          channelArguments(*device, bluetooth), paperCheckWaitMs, channelTimeoutReply);
      reply = co_await std::move(asking);
    } catch (const PrintingChannelError& e) {
      debugLog(u"Could not ask the register for its paper: " + QString::fromUtf8(e.what()));
      co_return true;
    }
  }
  if (!reply) co_return true;
  const Json answer = decodeReply(*reply);
  const Json* success = nonNull(answer, "success");
  // An error outweighs `success`: {"success": false} answers false, but {"success": false,
  // "errorString": "x"} answers true, as the state is then unknown. The same rule makes the
  // failure text of an unreachable relay box count as ready.
  if (hasErrorString(answer) || !success) co_return true;
  co_return json::reqBool(answer, "success");
}

QCoro::Task<qint64> checkKmCode(RegisterRoute route, std::shared_ptr<sales::PrinterDevice> device, QString kmCode,
                                bool fiscalization) {
  if (!device || !fiscalization) co_return 1;
  RegisterReply reply;
  if (isAttachedToRelayBox(*device)) {
    QCoro::Task<RegisterReply> asking =
        relayRoad(RegisterCommand::checkKmCode, route, *device, Json{{"kmCode", u8(kmCode)}});
    reply = co_await std::move(asking);
  } else {
    // Here the check applies but cannot be made, hence 0 and not the 1 given when there is no
    // register or the switch is off.
    if (!isRegisterType(device->type)) co_return 0;
    const PrintingChannel own;
    const BluetoothArgument bluetooth = atolBluetoothArgument(*device);
    try {
      QCoro::Task<std::optional<QString>> asking = channelOf(route, own).callWaiting(
          channelMethod(RegisterCommand::checkKmCode, device->type),
          channelArguments(*device, bluetooth, Json{{"kmCode", u8(kmCode)}}), kmCodeWaitMs, channelTimeoutReply);
      reply = co_await std::move(asking);
    } catch (const PrintingChannelError& e) {
      debugLog(u"Could not check the marking code on the register: " + QString::fromUtf8(e.what()));
      co_return 0;
    }
  }
  // "FAIL" is tested ahead of decodeReply, which would raise on it. An `errorString` wins over a
  // `validationResult` in the same reply.
  if (!reply || *reply == u"FAIL") co_return 0;
  const Json answer = decodeReply(*reply);
  if (hasErrorString(answer) || !nonNull(answer, "validationResult")) co_return 0;
  co_return json::reqInt(answer, "validationResult");
}

QCoro::Task<std::optional<Json>> executeFiscalTransaction(double amount, RegisterRoute route,
                                                          std::shared_ptr<sales::PrinterDevice> device,
                                                          bool fiscalization, QString direction) {
  // The switch comes before the register, so a terminal without a register still succeeds while
  // fiscalization is off.
  if (!fiscalization) co_return Json{{"success", true}};
  if (!device) co_return noRegisterAnswer();
  const bool in = direction == u"in";
  const bool out = direction == u"out";
  // A direction that is neither "in" nor "out" also lands on makeFiscalPayout, so each road must
  // test `in` and `out` before it uses `command`. Without that, a mistyped direction would pay
  // cash out.
  const RegisterCommand command = in ? RegisterCommand::makeFiscalIncome : RegisterCommand::makeFiscalPayout;
  RegisterReply reply;
  if (isAttachedToRelayBox(*device)) {
    // The relay road sends nothing for an unknown direction.
    if (!in && !out) co_return std::nullopt;
    QCoro::Task<RegisterReply> sending = relayRoad(command, route, *device, Json{{"amount", amount}});
    reply = co_await std::move(sending);
  } else {
    const QString method = in || out ? channelMethod(command, device->type) : QString();
    const PrintingChannel own;
    try {
      // An empty name still goes out: the host answers it like any name it does not know.
      QCoro::Task<std::optional<QString>> sending = channelOf(route, own).call(
          method, channelArguments(*device, BluetoothArgument::whenPresent, Json{{"amount", amount}}));
      reply = co_await std::move(sending);
    } catch (const PrintingChannelError& e) {
      debugLog(u"Could not send the cash operation to the register: " + QString::fromUtf8(e.what()));
      co_return std::nullopt;
    }
  }
  co_return transactionResult(reply);
}

QCoro::Task<std::optional<double>> getCashInDrawer(RegisterRoute route, std::shared_ptr<sales::PrinterDevice> device,
                                                   bool fiscalization) {
  if (!fiscalization) co_return 0.0;
  if (!device) co_return std::nullopt;
  // Unlike in the other operations, the try block spans both roads and the decoding, so a
  // malformed reply also ends as none with a log entry and no exception leaves it.
  try {
    RegisterReply reply;
    if (isAttachedToRelayBox(*device)) {
      QCoro::Task<RegisterReply> asking = relayRoad(RegisterCommand::getCashInDrawer, route, *device, Json());
      reply = co_await std::move(asking);
    } else {
      if (!isRegisterType(device->type)) co_return std::nullopt;
      const PrintingChannel own;
      const BluetoothArgument bluetooth = atolBluetoothArgument(*device);
      QCoro::Task<std::optional<QString>> asking = channelOf(route, own).call(
          channelMethod(RegisterCommand::getCashInDrawer, device->type), channelArguments(*device, bluetooth));
      reply = co_await std::move(asking);
    }
    if (!reply || *reply == u"FAIL") co_return std::nullopt;
    const Json answer = decodeReply(*reply);
    const Json* cash = nonNull(answer, "cash");
    // Only a JSON number is accepted: {"cash": 150.5} gives 150.5, while {"cash": "150.5"} gives
    // none.
    if (hasErrorString(answer) || !cash || !cash->is_number()) co_return std::nullopt;
    co_return cash->get<double>();
  } catch (...) {
    debugLog(u"Could not read the cash in the drawer: " + errorText(std::current_exception()));
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<Json>> openDrawer(RegisterRoute route, std::shared_ptr<sales::PrinterDevice> device,
                                            bool fiscalization) {
  if (!fiscalization) co_return Json{{"success", true}};
  if (!device) co_return noRegisterAnswer();
  RegisterReply reply;
  // Only a PrintingChannelError becomes none below; a failure on the relay road or in decoding
  // goes on to the caller.
  if (isAttachedToRelayBox(*device)) {
    QCoro::Task<RegisterReply> sending = relayRoad(RegisterCommand::openDrawer, route, *device, Json());
    reply = co_await std::move(sending);
  } else {
    const PrintingChannel own;
    try {
      QCoro::Task<std::optional<QString>> sending =
          channelOf(route, own).call(channelMethod(RegisterCommand::openDrawer, device->type),
                                     channelArguments(*device, BluetoothArgument::always));
      reply = co_await std::move(sending);
    } catch (const PrintingChannelError& e) {
      debugLog(u"Could not open the cash drawer: " + QString::fromUtf8(e.what()));
      co_return std::nullopt;
    }
  }
  co_return transactionResult(reply);
}

namespace {
QCoro::Task<std::optional<QString>> channelReport(RegisterCommand command, std::shared_ptr<sales::PrinterDevice> device,
                                                  const PrintingChannel* channel) {
  if (!device) co_return std::nullopt;
  const QString method = channelMethod(command, device->type);
  // An empty name means the register's type has no such report, so the channel is not called at
  // all.
  if (method.isEmpty()) co_return std::nullopt;
  // The choice hangs on the method name and not on the type: names ending in "Strikh" go without
  // the Bluetooth argument, all others carry it. Renaming a channel method can therefore change
  // its arguments.
  const BluetoothArgument bluetooth = method.endsWith(QLatin1String("Strikh")) ? BluetoothArgument::never
                                                                               : BluetoothArgument::always;
  const PrintingChannel own;
  try {
    QCoro::Task<std::optional<QString>> asking =
        (channel ? *channel : own).call(method, channelArguments(*device, bluetooth));
    co_return co_await std::move(asking);
  } catch (const PrintingChannelError& e) {
    debugLog(u"Could not print the register report: " + QString::fromUtf8(e.what()));
  }
  co_return std::nullopt;
}
}  // namespace

// Not a coroutine itself: it hands on the task of channelReport, so a `channel` passed in must
// stay alive until that task is done.
QCoro::Task<std::optional<QString>> printXReport(std::shared_ptr<sales::PrinterDevice> device,
                                                 const PrintingChannel* channel) {
  return channelReport(RegisterCommand::printXReport, std::move(device), channel);
}

QCoro::Task<std::optional<QString>> printKktParameters(std::shared_ptr<sales::PrinterDevice> device,
                                                       const PrintingChannel* channel) {
  return channelReport(RegisterCommand::printKktParameters, std::move(device), channel);
}

}  // namespace zelmora::fiscal_registers
