/*
 * Sends a command down one of two roads, depending on whether the register has an address of its
 * own. Without one, the command goes to a relay box picked from the route; with one, it goes to
 * the host through the printing channel. A missing register, box or channel method gives no reply
 * rather than an error, while exceptions from either road reach the awaiting caller.
 */
#include "services/fiscal_registers/register_router.h"

#include "records/printer_device.h"
#include "utils/debug_log.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::fiscal_registers {

// Presence decides, not content: a Bluetooth address alone is enough for the channel, and so is an
// address that is present but empty.
bool isAttachedToRelayBox(const sales::PrinterDevice& device) {
  return !device.ipAddress && !device.bluetoothMacAddress;
}

std::shared_ptr<sales::PrinterDevice> relayBoxForRegister(const RegisterRoute& route,
                                                         const sales::PrinterDevice& device) {
  // A chosen box wins whatever the organization. Otherwise the register's own organization goes
  // before the terminal's, and an empty one counts as missing.
  if (route.chosenRelayBox) return route.chosenRelayBox;
  if (!route.relayBoxOfOrganization) return nullptr;
  const bool ownOrganization = device.organizationId && !device.organizationId->isEmpty();
  const std::optional<QString> organization = ownOrganization ? device.organizationId : route.terminalOrganizationId;
  if (!organization) return nullptr;
  return route.relayBoxOfOrganization(*organization);
}

QCoro::Task<RegisterReply> sendRegisterCommand(RegisterCommand command, std::shared_ptr<sales::PrinterDevice> device,
                                               Json payload, RegisterRoute route, BluetoothArgument bluetooth) {
  if (!device) co_return std::nullopt;
  if (isAttachedToRelayBox(*device)) {
    const std::shared_ptr<sales::PrinterDevice> box = relayBoxForRegister(route, *device);
    if (!box) {
      debugLog(u"No relay box takes the commands of register " + device->macAddress.value_or(QStringLiteral("null")));
      co_return std::nullopt;
    }
    const std::optional<QString> deviceType = device->type;
    // Port and address are the box's, while the type and MAC address are the register's.
    // `bluetooth` plays no part on this road.
    QCoro::Task<RegisterReply> sending = sendRelayCommand(command, deviceType, box->port, box->ipAddress,
                                                          device->macAddress, std::move(payload));
    co_return co_await std::move(sending);
  }
  const QString method = channelMethod(command, device->type);
  if (method.isEmpty()) co_return std::nullopt;
  // Kept in the coroutine's frame, so the reference below stays valid until the reply arrives.
  const PrintingChannel ownChannel;
  const PrintingChannel& channel = route.channel ? *route.channel : ownChannel;
  QCoro::Task<std::optional<QString>> calling = channel.call(method, channelArguments(*device, bluetooth, payload));
  co_return co_await std::move(calling);
}

std::optional<QString> registerErrorText(const Json& reply) {
  if (!reply.is_object()) return std::nullopt;
  const auto it = reply.find("errorString");
  if (it == reply.end() || it->is_null()) return std::nullopt;
  // An `errorString` of 5 gives the text "5"; a null one was already taken as no error.
  return it->is_string() ? qs(it->get<std::string>()) : qs(jsonText(*it));
}

}  // namespace zelmora::fiscal_registers
