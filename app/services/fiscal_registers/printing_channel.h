#pragma once
// The app's side of the native printing channel
// "online.zelmora.app/printingCommandsChannel": register commands for a
// register with a network or Bluetooth address. Replies are texts (a JSON
// object's text or "FAIL"); the host may also answer with an error.

#include "engine/encodable_value.h"
#include "records/sales_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace zelmora::engine {
class BinaryMessenger;
}

namespace zelmora::fiscal_registers {

inline constexpr const char* printingChannelName = "online.zelmora.app/printingCommandsChannel";

// The platform reported an error for the method, or does not know it.
class PrintingChannelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Whether the argument map carries the register's Bluetooth address.
enum class BluetoothArgument {
  whenPresent,  // only when the register has one
  always,       // the key always, null when the register has none
  never,
};
// An ATOL register always gets the key, any other never.
BluetoothArgument atolBluetoothArgument(const sales::PrinterDevice& device);

// {fiscalIp, fiscalPort, [bluetoothMacAddress], the command's own keys (the members of `commandKeys`)}.
engine::EncodableMap channelArguments(const sales::PrinterDevice& device, BluetoothArgument bluetooth,
                                      const Json& commandKeys = Json());
engine::EncodableValue toEncodable(const Json& value);

class PrintingChannel {
 public:
  // With nullptr, the messenger of the app's engine (none in a process without a host).
  explicit PrintingChannel(engine::BinaryMessenger* messenger = nullptr);

  // The reply text; none when the host answered with something that is not a
  // text. Fails with PrintingChannelError when the call itself fails.
  QCoro::Task<std::optional<QString>> call(QString method, engine::EncodableMap arguments) const;
  // The same, but after `waitMs` the wait ends with `timeoutReply`; the call
  // itself runs on and its late reply is dropped.
  QCoro::Task<std::optional<QString>> callWaiting(QString method, engine::EncodableMap arguments, qint64 waitMs,
                                                  QString timeoutReply) const;

 private:
  engine::BinaryMessenger* _messenger;
};

}  // namespace zelmora::fiscal_registers
