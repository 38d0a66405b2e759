#include "state/references/app_state_model_references.h"

#include "state/app_state_model.h"
#include "services/references/business_units_repository.h"
#include "services/references/devices_repository.h"
#include "services/references/organizations_repository.h"
#include "services/references/reference_http.h"
#include "services/references/settings_repository.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora {

namespace {

constexpr qint64 kReferenceBoundMs = 5000;

}  // namespace

references::ScopedList AppStateReferences::_devicesScopedList() {
  return references::scopedList<sales::PrinterDevice>(
      QStringLiteral("devices"), [](const Json& row) { return sales::PrinterDevice::fromRow(row); },
      [this]() -> const DeviceList& { return devices(); }, [this](DeviceList list) { setDevices(std::move(list)); });
}

QCoro::Task<void> AppStateReferences::_loadDeviceSettings(std::optional<CloudInformation> info, bool force) {
  const QString host = _referencesApiHost();
  QCoro::Task<void> refresh = _refreshScopedList(
      QStringLiteral("devices job"), _devicesScopedList(), info ? info->latestDevicesHash : std::nullopt,
      [this, host] { return _devicesRepository->loadDevicesByTerminalToken(host, kReferenceBoundMs); }, force,
      [this](std::optional<QString> hash) { return setDevicesHash(std::move(hash)); });
  co_await refresh;
}

QCoro::Task<void> AppStateReferences::refreshDevices() {
  co_await _loadDeviceSettings(std::nullopt, true);
  self().notify();
}

QCoro::Task<void> AppStateReferences::setDevicesHash(std::optional<QString> hash) {
  co_await _putStoredText("devicesHash", std::move(hash));
}

QCoro::Task<void> AppStateReferences::saveDevicesToStorage(const DeviceList& devices) {
  Json rows = Json::array();
  for (const auto& device : devices) rows.push_back(device->toJson());
  QCoro::Task<void> save = _settingsRepository->saveLocal(
      std::move(rows), [this] { return referencesGeneration(); },
      [this](std::optional<QString> hash) { return setDevicesHash(std::move(hash)); });
  co_await save;
}

QCoro::Task<void> AppStateReferences::updateDeviceInStorage(std::shared_ptr<sales::PrinterDevice> device) {
  if (!device) co_return;
  auto stored = _devicesRepository->loadDevicesFromLocalStorage();
  bool found = false;
  for (auto& row : stored) {
    if (row->id == device->id) {
      row->ipAddress = device->ipAddress;
      found = true;
    }
  }
  if (!found) co_return;
  co_await saveDevicesToStorage(stored);
  self().notify();
}

void AppStateReferences::_restoreScopedReferenceLists() {
  _settingsRepository->restore(_devicesScopedList(), referencesGeneration());
  _settingsRepository->restore(_organizationsScopedList(), referencesGeneration());
  _settingsRepository->restore(_businessUnitsScopedList(), referencesGeneration());
}

}  // namespace zelmora
