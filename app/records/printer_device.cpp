#include "records/printer_device.h"

#include "records/record_json.h"

namespace zelmora::sales {

std::shared_ptr<PrinterDevice> PrinterDevice::fromJson(const Json& json, const std::optional<QString>& id) {
  if (!json.is_object()) json::fail("device", "a map");
  auto d = std::make_shared<PrinterDevice>();
  d->ipAddress = rj::optText(json, "ipAddress");
  d->cloudPrefix = rj::optText(json, "cloudPrefix");
  d->type = rj::reqText(json, "type");
  d->subType = rj::optText(json, "subType");
  d->externalIpAddress = rj::optText(json, "externalIpAddress");
  d->utmPort = json::optInt(json, "utmPort");
  d->bankTerminalProtocol = rj::optText(json, "bankTerminalProtocol");
  d->port = json::optInt(json, "port");
  d->id = id;
  d->name = rj::optText(json, "name");
  d->bindedDateTime = rj::optDateTime(json, "bindedDateTime");
  d->model = rj::optText(json, "model");
  d->inn = rj::optText(json, "inn");
  d->organizationName = rj::optText(json, "organizationName");
  d->taxationTypes = rj::optValue(json, "taxationTypes");
  d->address = rj::optText(json, "address");
  d->macAddress = rj::optText(json, "macAddress");
  d->bluetoothMacAddress = rj::optText(json, "bluetoothMacAddress");
  d->ofdName = rj::optText(json, "ofdName");
  d->cookingPlaces = rj::textList(json, "cookingPlaces");
  d->organizationId = rj::optText(json, "organizationId");
  d->businessUnitId = rj::optText(json, "businessUnitId");
  d->terminalId = rj::optText(json, "terminalId");
  if (const Json* list = rj::optMapList(json, "bindedZelmoraTerminals")) {
    d->bindedZelmoraTerminals = std::make_shared<Json>(*list);
  }
  d->deviceEncoding = rj::optText(json, "deviceEncoding");
  d->communicationThroughTrellion = rj::optFlag(json, "communicationThroughTrellion");
  d->printPrecheck = rj::optFlag(json, "printPrecheck");
  d->printReports = rj::optFlag(json, "printReports");
  d->apiKey = rj::optText(json, "apiKey");
  return d;
}

std::shared_ptr<PrinterDevice> PrinterDevice::fromRow(const Json& row) {
  if (!row.is_object()) json::fail("device", "a map");
  return fromJson(row, rj::optId(row));
}

Json PrinterDevice::toJson() const {
  rj::ObjectWriter w(29);
  w.put("_id", rj::text(id));
  w.put("cloudPrefix", rj::text(cloudPrefix));
  w.put("name", rj::text(name));
  w.put("type", u8(type));
  w.put("subType", rj::text(subType));
  w.put("bankTerminalProtocol", rj::text(bankTerminalProtocol));
  w.put("model", rj::text(model));
  w.put("inn", rj::text(inn));
  w.put("organizationName", rj::text(organizationName));
  w.put("taxationTypes", rj::value(taxationTypes));
  w.put("address", rj::text(address));
  w.put("ipAddress", rj::text(ipAddress));
  w.put("externalIpAddress", rj::text(externalIpAddress));
  w.put("utmPort", utmPort ? Json(*utmPort) : Json(nullptr));
  w.put("macAddress", rj::text(macAddress));
  w.put("bluetoothMacAddress", rj::text(bluetoothMacAddress));
  w.put("ofdName", rj::text(ofdName));
  w.put("port", port ? Json(*port) : Json(nullptr));
  // A UTC value keeps its "Z", so stored rows and registry bodies keep the instant.
  w.put("bindedDateTime", bindedDateTime ? Json(u8(bindedDateTime->toText())) : Json(nullptr));
  w.put("cookingPlaces", rj::texts(cookingPlaces));
  w.put("organizationId", rj::text(organizationId));
  w.put("businessUnitId", rj::text(businessUnitId));
  w.put("terminalId", rj::text(terminalId));
  w.put("bindedZelmoraTerminals", rj::value(bindedZelmoraTerminals));
  w.put("deviceEncoding", rj::text(deviceEncoding));
  w.put("communicationThroughTrellion", rj::flag(communicationThroughTrellion));
  w.put("printPrecheck", rj::flag(printPrecheck));
  w.put("printReports", rj::flag(printReports));
  w.put("apiKey", rj::text(apiKey));
  return w.take();
}

std::shared_ptr<PrinterDevice> PrinterDevice::makeCopy() const {
  auto d = std::make_shared<PrinterDevice>(*this);
  d->taxationTypes = rj::copyOf(taxationTypes);
  d->bindedZelmoraTerminals = rj::copyOf(bindedZelmoraTerminals);
  return d;
}

QString PrinterDevice::toString() const {
  return u"{id: " + rj::show(id) + u", type: " + type + u", subType: " + rj::show(subType) +
         u", bankTerminalProtocol: " + rj::show(bankTerminalProtocol) + u", terminalId: " + rj::show(terminalId) +
         u", buId: " + rj::show(businessUnitId) + u", orgId: " + rj::show(organizationId) + u", name: " +
         rj::show(name) + u", model: " + rj::show(model) + u", ipAddress: " + rj::show(ipAddress) +
         u", macAddress: " + rj::show(macAddress) + u'}';
}

bool PrinterDevice::isBoundToTerminal(const QString& terminal) const {
  if (!bindedZelmoraTerminals || !bindedZelmoraTerminals->is_array()) return false;
  for (const Json& entry : *bindedZelmoraTerminals) {
    const auto it = entry.find("terminalId");
    if (it == entry.end() || it->is_null()) continue;
    const QString text = it->is_string() ? qs(it->get<std::string>()) : qs(jsonText(*it));
    if (text == terminal) return true;
  }
  return false;
}

}  // namespace zelmora::sales
