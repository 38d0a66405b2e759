/*
 * Turns register commands into method calls on the app's engine and the host's responses into
 * reply texts. Command keys arrive as JSON, are converted to encodable values and joined to the
 * register's address, and the finished map goes out through one of two calls. Both calls read the
 * response in the same way, so a failure raises the same error in either. The waiting call lets
 * the host's reply and a timer race for one shared pending result.
 */
#include "services/fiscal_registers/printing_channel.h"

#include "engine/method_channel.h"
#include "engine_bridge.h"
#include "records/printer_device.h"
#include "utils/clock.h"

#include <QFuture>
#include <QPromise>

#include <nlohmann/json.hpp>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <limits>
#include <memory>

namespace zelmora::fiscal_registers {

namespace {

// The width follows the value, not the key: 2147483647 goes out as 32 bits and 2147483648 as 64,
// so the same argument can reach the host in either form.
engine::EncodableValue encodableInteger(qint64 value) {
  if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max()) {
    return engine::EncodableValue(static_cast<std::int32_t>(value));
  }
  return engine::EncodableValue(static_cast<std::int64_t>(value));
}

// An absent text becomes a null value, so the key stays in the map.
engine::EncodableValue encodableText(const std::optional<QString>& text) {
  return text ? engine::EncodableValue(*text) : engine::EncodableValue();
}

// The first answer wins: the reply, or the end of the wait.
struct PendingReply {
  QPromise<engine::MethodResponse> promise;
  bool settled = false;
  void settle(const engine::MethodResponse& response) {
    // Whichever comes second is dropped here, which keeps the promise from being finished twice.
    // The flag has no lock, so the reply and the timer must arrive on the same thread.
    if (settled) return;
    settled = true;
    promise.addResult(response);
    promise.finish();
  }
};

std::optional<QString> replyText(const engine::MethodResponse& response, const QString& method) {
  if (!response.isSuccess()) {
    // A response that is neither a success nor an error means that the host does not know the
    // method.
    const std::string why = response.isError() ? response.errorCode + ": " + response.errorMessage.value_or("")
                                               : std::string("not implemented");
    throw PrintingChannelError("Printing channel call " + method.toStdString() + " failed (" + why + ")");
  }
  if (!response.value.isString()) return std::nullopt;
  return response.value.text();
}

}  // namespace

engine::EncodableValue toEncodable(const Json& value) {
  switch (value.type()) {
    case Json::value_t::boolean:
      return engine::EncodableValue(value.get<bool>());
    case Json::value_t::number_integer:
      return encodableInteger(value.get<qint64>());
    case Json::value_t::number_unsigned: {
      const auto n = value.get<std::uint64_t>();
      if (n <= std::uint64_t(std::numeric_limits<qint64>::max())) return encodableInteger(qint64(n));
      // From 9223372036854775808 up the number no longer fits qint64; as a double it may lose its
      // low digits.
      return engine::EncodableValue(double(n));
    }
    case Json::value_t::number_float:
      return engine::EncodableValue(value.get<double>());
    case Json::value_t::string:
      return engine::EncodableValue(value.get<std::string>());
    case Json::value_t::array: {
      engine::EncodableList list;
      list.reserve(value.size());
      for (const Json& item : value) list.push_back(toEncodable(item));
      return engine::EncodableValue(std::move(list));
    }
    case Json::value_t::object: {
      engine::EncodableMap map;
      map.reserve(value.size());
      for (auto it = value.begin(); it != value.end(); ++it) {
        map.emplace_back(engine::EncodableValue(it.key()), toEncodable(it.value()));
      }
      return engine::EncodableValue(std::move(map));
    }
    // JSON null ends here, and so would a binary value.
    default:
      return {};
  }
}

BluetoothArgument atolBluetoothArgument(const sales::PrinterDevice& device) {
  return device.type == QLatin1String("ATOL") ? BluetoothArgument::always : BluetoothArgument::never;
}

engine::EncodableMap channelArguments(const sales::PrinterDevice& device, BluetoothArgument bluetooth,
                                      const Json& commandKeys) {
  engine::EncodableMap map;
  map.emplace_back("fiscalIp", encodableText(device.ipAddress));
  map.emplace_back("fiscalPort", device.port ? encodableInteger(*device.port) : engine::EncodableValue());
  if (bluetooth == BluetoothArgument::always ||
      (bluetooth == BluetoothArgument::whenPresent && device.bluetoothMacAddress)) {
    map.emplace_back("bluetoothMacAddress", encodableText(device.bluetoothMacAddress));
  }
  if (commandKeys.is_object()) {
    // Entries are appended with no look at the keys already there, so a command key named
    // `fiscalIp` would stand beside the register's own entry, not replace it.
    for (auto it = commandKeys.begin(); it != commandKeys.end(); ++it) {
      map.emplace_back(engine::EncodableValue(it.key()), toEncodable(it.value()));
    }
  }
  return map;
}

// The messenger is borrowed and must outlive this object. Having none is accepted here and raises
// only when a call is awaited.
PrintingChannel::PrintingChannel(engine::BinaryMessenger* messenger)
    : _messenger(messenger ? messenger : (appEngine() ? appEngine()->messenger() : nullptr)) {}

// The arguments are taken by value so that they live in the coroutine's frame while it is
// suspended; `method` is still needed after the reply, for the error text.
QCoro::Task<std::optional<QString>> PrintingChannel::call(QString method, engine::EncodableMap arguments) const {
  if (!_messenger) throw PrintingChannelError("No printing channel in this process");
  const engine::MethodChannel channel(_messenger, QLatin1String(printingChannelName));
  QCoro::Task<engine::MethodResponse> calling = invokeMethod(channel, method, engine::EncodableValue(std::move(arguments)));
  const engine::MethodResponse response = co_await std::move(calling);
  co_return replyText(response, method);
}

QCoro::Task<std::optional<QString>> PrintingChannel::callWaiting(QString method, engine::EncodableMap arguments,
                                                                 qint64 waitMs, QString timeoutReply) const {
  if (!_messenger) throw PrintingChannelError("No printing channel in this process");
  // Both callbacks share ownership, because the later one may run after this coroutine has
  // returned. With a wait of 5000 ms, a reply at 3000 wins and the timer later does nothing; a
  // reply at 7000 finds the wait already settled.
  auto pending = std::make_shared<PendingReply>();
  QFuture<engine::MethodResponse> future = pending->promise.future();
  // Started before the call goes out, since the reply may settle the promise at any moment after
  // that.
  pending->promise.start();
  const engine::MethodChannel channel(_messenger, QLatin1String(printingChannelName));
  channel.invokeMethod(method, engine::EncodableValue(std::move(arguments)),
                       [pending](const engine::MethodResponse& response) { pending->settle(response); });
  // Only the wait ends here; the host still finishes the command.
  appClock().callAfter(waitMs, [pending, timeoutReply]() {
    // Wrapped as a success, so the caller receives `timeoutReply` as an ordinary text and can tell
    // it from a host's answer only by its content.
    pending->settle(engine::MethodResponse::success(engine::EncodableValue(timeoutReply)));
  });
  const engine::MethodResponse response = co_await future;
  co_return replyText(response, method);
}

}  // namespace zelmora::fiscal_registers
