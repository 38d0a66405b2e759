#include "services/references/devices_repository.h"

#include "services/references/settings_cache.h"

namespace zelmora::references {

QCoro::Task<Json> DevicesRepository::loadDevicesByTerminalToken(QString host, std::optional<qint64> deadlineMs) {
  return _getJson(std::move(host), QStringLiteral("/device"), deadlineMs);
}

std::vector<std::shared_ptr<sales::PrinterDevice>> DevicesRepository::loadDevicesFromLocalStorage() const {
  std::vector<std::shared_ptr<sales::PrinterDevice>> out;
  for (const Json& row : SettingsCache::readRows(appDataBox())) out.push_back(sales::PrinterDevice::fromRow(row));
  return out;
}

}  // namespace zelmora::references
