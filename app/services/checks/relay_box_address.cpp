/*
 * Scans the device list once and copies the chosen row's fields into the returned struct, so the
 * result does not depend on the list afterwards.
 */
#include "services/checks/relay_box_address.h"

#include "records/printer_device.h"

namespace zelmora::checks {

std::optional<RelayBoxAddress> relayBoxOfOrganization(const std::vector<std::shared_ptr<sales::PrinterDevice>>& devices,
                                                      const QString& organizationId, const QString& cloudPrefix) {
  std::shared_ptr<sales::PrinterDevice> found;
  for (const auto& device : devices) {
    // Without a break, the second of two matching rows wins; null entries are skipped.
    if (device && device->type == u"TRELLION" && device->organizationId == organizationId) found = device;
  }
  if (!found) return std::nullopt;
  RelayBoxAddress address;
  // A row without an address gives an empty string, and one without a port keeps 5001.
  address.ipAddress = found->ipAddress.value_or(QString());
  if (found->port) address.port = int(*found->port);
  address.cloudPrefix = cloudPrefix;
  address.organizationId = organizationId;
  return address;
}

}  // namespace zelmora::checks
