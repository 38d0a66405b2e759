/*
 * Refreshes the device list and writes device rows back to local storage. A change to one device
 * goes through the whole stored list: it is read, the matching rows are altered, and all of it is
 * saved again together with its hash setter.
 */
#include "state/references/app_state_model_references.h"

#include "state/app_state_model.h"
#include "services/references/devices_repository.h"
#include "services/references/settings_repository.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora {

QCoro::Task<void> AppStateReferences::refreshDevices() {
  // Without cloud information there is no hash to compare, and the load is forced as well. If it
  // throws, the notice below is not sent.
  co_await _loadDeviceSettings(std::nullopt, true);
  self().notify(area::devices);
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

// Takes over only the IP address; other differences in `device` are not stored. Each row with the
// same id gets it, and with no such row nothing is written or notified.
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
  self().notify(area::devices);
}

}  // namespace zelmora
