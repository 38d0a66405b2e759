// Lookups over the session's device list.

#include "state/app_state_model.h"
#include "state/session/app_state_model_session.h"
#include "records/printer_device.h"
#include "utils/number_text.h"

#include <nlohmann/json.hpp>

namespace zelmora {

namespace {
// The text of a bound-terminal id as the terminal stores it; numbers in their text form.
std::optional<QString> idText(const Json& value) {
  // Lets a bound id match whether it came as text or number: a stored terminal id "17" fits both
  // "17" and 17.
  if (value.is_string()) return qs(value.get<std::string>());
  if (value.is_number_integer()) return numberText(qint64(value.get<qint64>()));
  if (value.is_number_float()) return numberText(value.get<double>());
  // Null, booleans, arrays and objects have no id text.
  return std::nullopt;
}
}  // namespace

std::vector<AppStateSession::PrinterDevicePtr> AppStateSession::getDevicesOfType(const QStringList& types) const {
  std::vector<PrinterDevicePtr> out;
  for (const PrinterDevicePtr& device : self().devices()) {
    // The result shares the device objects with the session's list, so a change made through it
    // shows there too.
    if (device && types.contains(device->type)) out.push_back(device);
  }
  return out;
}

bool AppStateSession::isDeviceBindedToCurrentTerminal(const sales::PrinterDevice& device) const {
  const std::optional<QString> terminalId = getTerminalId();
  // The order matters: the pointer is tested before it is dereferenced for is_array().
  if (!terminalId || !device.bindedZelmoraTerminals || !device.bindedZelmoraTerminals->is_array()) return false;
  for (const Json& entry : *device.bindedZelmoraTerminals) {
    if (!entry.is_object()) continue;
    const auto it = entry.find("terminalId");
    // terminalId is known to hold a value here, so an entry without id text can never match.
    if (it != entry.end() && idText(*it) == terminalId) return true;
  }
  return false;
}

std::vector<AppStateSession::PrinterDevicePtr> AppStateSession::getReportPrintingDevices() const {
  const std::optional<QString> organization = getTerminalOrganization();
  std::vector<PrinterDevicePtr> out;
  for (const PrinterDevicePtr& device : self().devices()) {
    // These conditions hold for registers and receipt printers alike.
    if (!device || device->organizationId != organization || device->printReports != true) continue;
    const bool register_ = device->type == QStringLiteral("ATOL") || device->type == QStringLiteral("SHTRIKH");
    // Binding is looked up for receipt printers only. An ATOL register bound to another terminal
    // is still listed, while a POS_PRINTER bound only elsewhere is left out.
    const bool boundPrinter = device->type == QStringLiteral("POS_PRINTER") && isDeviceBindedToCurrentTerminal(*device);
    if (register_ || boundPrinter) out.push_back(device);
  }
  return out;
}

// Unlike the report devices, neither organization nor terminal binding is considered: one sticker
// printer anywhere in the list is enough.
bool AppStateSession::hasStickerPrintingDevices() const {
  for (const PrinterDevicePtr& device : self().devices()) {
    if (device && device->type == QStringLiteral("STICKER_PRINTER")) return true;
  }
  return false;
}

}  // namespace zelmora
