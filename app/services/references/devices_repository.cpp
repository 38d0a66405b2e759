#include "services/references/devices_repository.h"

#include "services/cloud/interceptor_http_client.h"
#include "services/references/settings_cache.h"

namespace zelmora::references {

namespace {
std::unique_ptr<cloud::InterceptorHttpClient> devicesClient() {
  // A refusal of the registry (4xx) is its answer, not a reason to repeat the request.
  cloud::InterceptorHttpClient::Options options;
  options.passClientErrors = true;
  return std::make_unique<cloud::InterceptorHttpClient>(options);
}
}  // namespace

DevicesRepository::DevicesRepository() : ReferenceRepository(devicesClient()) {}

QCoro::Task<Json> DevicesRepository::loadDevicesByTerminalToken(QString host, std::optional<qint64> deadlineMs) {
  return _getJson(std::move(host), QStringLiteral("/device"), deadlineMs);
}

std::vector<std::shared_ptr<sales::PrinterDevice>> DevicesRepository::loadDevicesFromLocalStorage() const {
  std::vector<std::shared_ptr<sales::PrinterDevice>> out;
  for (const Json& row : SettingsCache::readRows(appDataBox())) out.push_back(sales::PrinterDevice::fromRow(row));
  return out;
}

}  // namespace zelmora::references
