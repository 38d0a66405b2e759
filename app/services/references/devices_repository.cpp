#include "services/references/devices_repository.h"

#include "services/cloud/interceptor_http_client.h"
#include "services/references/reference_http.h"
#include "services/references/settings_cache.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::references {

DevicesRepository::DevicesRepository() : _client(std::make_unique<cloud::InterceptorHttpClient>()) {}
DevicesRepository::~DevicesRepository() = default;

QCoro::Task<Json> DevicesRepository::loadDevicesByTerminalToken(QString host, std::optional<qint64> deadlineMs) {
  co_return co_await getReferenceJson(*_client, std::move(host), QStringLiteral("/device"), deadlineMs);
}

std::vector<std::shared_ptr<sales::PrinterDevice>> DevicesRepository::loadDevicesFromLocalStorage() const {
  std::vector<std::shared_ptr<sales::PrinterDevice>> out;
  for (const Json& row : SettingsCache::readRows(appDataBox())) out.push_back(sales::PrinterDevice::fromRow(row));
  return out;
}

}  // namespace zelmora::references
