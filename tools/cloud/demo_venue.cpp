#include "cloud/demo_venue.h"

#include <set>

#include "cloud/cloud_stand_in.h"
#include "common/relay_box_port.h"
#include "common/reservation_book.h"
#include "common/stand_in_address.h"
#include "printers/printer_ports.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

namespace zelmora::standin::demo {

namespace {

// The data folder beside this source file. The compiler may record the file
// relative to the build folder, so the folder is looked for from the working
// folder and from the program's folder upwards; ZELMORA_SOURCE_DIR wins.
QString dataPath(const char* fileName) {
  const QString relative = QStringLiteral("data/") + QLatin1String(fileName);
  const QString source = qEnvironmentVariable("ZELMORA_SOURCE_DIR");
  if (!source.isEmpty()) {
    const QString path = QDir(source).filePath(QStringLiteral("tools/cloud/") + relative);
    if (QFileInfo::exists(path)) return path;
  }
  const QString here = QFileInfo(QStringLiteral(__FILE__)).path();
  if (QDir::isAbsolutePath(here)) return QDir(here).filePath(relative);
  QStringList bases{QDir::currentPath()};
  if (QCoreApplication::instance()) {
    QDir up(QCoreApplication::applicationDirPath());
    for (int i = 0; i < 4; ++i) {
      bases << up.path();
      if (!up.cdUp()) break;
    }
  }
  for (const QString& base : bases) {
    const QString path = QDir(base).filePath(here + u'/' + relative);
    if (QFileInfo::exists(path)) return QDir::cleanPath(path);
  }
  return QDir(here).filePath(relative);
}

// The floor plan: the main hall with tables of every shape and texture, an
// empty veranda, and a bar counter outside every hall.
Json demoHalls() {
  auto hall = [](const char* id, const char* name) {
    return Json{{"_id", id}, {"cloudPrefix", cloudPrefix}, {"name", name}, {"organizationId", organizationId}};
  };
  return Json::array({hall("demo-hall-1", "Основной зал"), hall("demo-hall-2", "Веранда")});
}

Json demoTables() {
  auto table = [](const char* id, const char* name, double x, double y, const char* type, const char* color,
                  const char* hallId) {
    return Json{{"_id", id},          {"cloudPrefix", cloudPrefix},
                {"name", name},       {"posX", x},
                {"posY", y},          {"mobilePosX", x / 2},
                {"mobilePosY", y / 2}, {"type", type},
                {"color", color ? Json(color) : Json(nullptr)}, {"hallId", hallId ? Json(hallId) : Json(nullptr)},
                {"organizationId", organizationId}};
  };
  return Json::array({table("demo-table-1", "1", 40.0, 40.0, "square", "oak", "demo-hall-1"),
                      table("demo-table-2", "2", 200.0, 40.0, "circle", "dark_oak", "demo-hall-1"),
                      table("demo-table-3", "3", 360.0, 50.0, "longHorizontal", "marble", "demo-hall-1"),
                      table("demo-table-4", "4", 40.0, 200.0, "longVertical", nullptr, "demo-hall-1"),
                      table("demo-table-bar", "Бар", 560.0, 40.0, "square", "marble", nullptr)});
}

Json loadData() {
  QFile file(dataPath("references.json"));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "demo venue: could not read %s\n", qPrintable(file.fileName()));
    return Json::object();
  }
  Json data = Json::parse(file.readAll().toStdString());
  // Served as another cloud: its rows name that cloud.
  if (std::strcmp(cloudPrefix, "demo") != 0)
    for (auto& [list, value] : data.items())
      if (value.is_array())
        for (Json& row : value)
          if (row.is_object() && row.value("cloudPrefix", Json()) == "demo") row["cloudPrefix"] = cloudPrefix;
  // The categories of cash deposits and withdrawals, with their list hash.
  data["transactionCategories"] = Json::array(
      {Json{{"_id", "demo-tc-1"}, {"cloudPrefix", cloudPrefix}, {"name", "Размен"}, {"availableOnTerminal", true}},
       Json{{"_id", "demo-tc-2"}, {"cloudPrefix", cloudPrefix}, {"name", "Инкассация"}, {"availableOnTerminal", true}},
       Json{{"_id", "demo-tc-3"}, {"cloudPrefix", cloudPrefix}, {"name", "Закупка"}, {"availableOnTerminal", false}}});
  if (data.contains("hashes") && data["hashes"].is_object()) data["hashes"]["latestTransactionCategoriesHash"] = "tc-1";
  data["reservations"] = ReservationBook::demoVenueToday(cloudPrefix, organizationId, organizationName);
  data["halls"] = demoHalls();
  data["tables"] = demoTables();
  // The relay-box and printer rows point at their stand-ins, wherever those listen.
  if (auto devices = data.find("devices"); devices != data.end() && devices->is_array()) {
    for (Json& row : *devices) {
      if (!row.is_object()) continue;
      const std::string type = row.value("type", "");
      if (type == "TRELLION") row["port"] = relayBoxPort;
      if (type == "POS_PRINTER") row["port"] = receiptPrinterPort;
      if (type == "STICKER_PRINTER") row["port"] = labelPrinterPort;
      if (row.contains("ipAddress")) row["ipAddress"] = standInAddress().toString().toStdString();
      // The payment screen takes the first unit's card part on the Sber terminal.
      if (row.value("_id", "") == "demo-device-sber") row["businessUnitId"] = "demo-bu-1";
    }
    // The second business unit prints its receipts on a register of its own.
    devices->push_back(Json{{"_id", "demo-device-atol-2"}, {"cloudPrefix", cloudPrefix}, {"name", "АТОЛ 30Ф (ИП)"},
                            {"type", "ATOL"}, {"model", "ATOL 30F"}, {"macAddress", "00106512345679"},
                            {"organizationId", "demo-org-1"}, {"businessUnitId", "demo-bu-2"},
                            {"bindedZelmoraTerminals", Json::array({Json{{"terminalId", "demo-terminal-1"},
                                                                         {"terminalName", "Касса 1"}}})}});
    if (data.contains("hashes") && data["hashes"].is_object()) data["hashes"]["latestDevicesHash"] = "demo-devices-v4";
  }
  return data;
}

// The stand-ins that publish the cloud information; the guard turns null when one goes away.
struct Publisher {
  QPointer<QObject> guard;
  CloudStandIn* standIn;
};
std::vector<Publisher>& publishers() {
  static std::vector<Publisher> list;
  return list;
}

Json& extraFields() {
  static Json fields = Json::object();
  return fields;
}

}  // namespace

namespace {
Json& mutableReferences() {
  static Json data = loadData();
  return data;
}
}  // namespace

const Json& references() { return mutableReferences(); }

void setAcceptOrdersAutomatically(bool on) {
  Json& data = mutableReferences();
  for (Json& row : data["organizations"])
    if (row.is_object() && row.value("_id", "") == organizationId) row["acceptOrdersAutomatically"] = on;
  Json& devices = data["devices"];
  const std::string kitchenRegister = "demo-device-atol-kitchen";
  for (auto it = devices.begin(); it != devices.end();)
    it = it->is_object() && it->value("_id", "") == kitchenRegister ? devices.erase(it) : it + 1;
  if (on) {
    // The kitchen's register behind the relay box, beside the bound kitchen printer.
    devices.push_back(Json{{"_id", kitchenRegister}, {"cloudPrefix", cloudPrefix}, {"name", "АТОЛ Кухня"},
                           {"type", "ATOL"}, {"model", "ATOL 30F"}, {"macAddress", "00106512345680"},
                           {"organizationId", organizationId}, {"cookingPlaces", Json::array({"cp-kitchen", "cp-grill", "cp-cold", "cp-bar"})},
                           {"bindedZelmoraTerminals", Json::array({Json{{"terminalId", terminalId},
                                                                        {"terminalName", terminalName}}})}});
  }
  // New hashes: the terminal's next full pass loads both lists again.
  const std::string suffix = on ? "-auto" : "";
  setCloudInformationField("latestOrganizationsHash", "demo-organizations-v2" + suffix);
  setCloudInformationField("latestDevicesHash", "demo-devices-v4" + suffix);
}

bool acceptsOrdersAutomatically() {
  for (const Json& row : rows("organizations"))
    if (row.is_object() && row.value("_id", "") == organizationId) return row.value("acceptOrdersAutomatically", false);
  return false;
}

qint64 secondsAgoWithinDay(qint64 minutesAgo, qint64 oldestMinutes, const QDateTime& now) {
  const QDateTime local = now.toLocalTime();
  const qint64 sinceMidnight = QDateTime(local.date(), QTime(0, 0)).secsTo(local);
  const qint64 oldest = 60 * std::max(oldestMinutes, minutesAgo);
  if (oldest <= 0) return 0;
  const qint64 span = std::min(oldest, std::max<qint64>(0, sinceMidnight - 1));
  return 60 * minutesAgo * span / oldest;
}

Json readDataFile(const char* fileName) {
  QFile file(dataPath(fileName));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "demo venue: could not read %s\n", qPrintable(file.fileName()));
    return Json::object();
  }
  return Json::parse(file.readAll().toStdString(), nullptr, false);
}

const Json& rows(const char* listName) {
  static const Json empty = Json::array();
  const auto it = references().find(listName);
  return it == references().end() ? empty : *it;
}

namespace {
std::map<std::string, int>& devicePorts() {
  static std::map<std::string, int> ports;
  return ports;
}
}  // namespace

void setDevicePort(const std::string& type, int port) {
  if (port == 0) devicePorts().erase(type);
  else devicePorts()[type] = port;
}

namespace {
struct DeviceRegistry {
  std::vector<Json> saved;          // in the order first bound
  std::set<std::string> removedIds;  // venue rows unbound
  int nextId = 1;
};
DeviceRegistry& deviceRegistry() {
  static DeviceRegistry registry;
  return registry;
}
std::string textField(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}
bool sameDevice(const Json& a, const Json& b) {
  const std::string id = textField(b, "_id");
  if (!id.empty()) return textField(a, "_id") == id;
  const std::string mac = textField(b, "macAddress");
  if (!mac.empty()) return textField(a, "macAddress") == mac;
  const std::string ip = textField(b, "ipAddress");
  return !ip.empty() && textField(a, "ipAddress") == ip && a.value("port", Json()) == b.value("port", Json());
}
}  // namespace

Json deviceRows() {
  DeviceRegistry& registry = deviceRegistry();
  Json out = Json::array();
  std::set<std::string> placed;
  for (Json row : rows("devices")) {
    const std::string id = row.is_object() ? textField(row, "_id") : std::string();
    if (registry.removedIds.count(id)) continue;
    if (row.is_object()) {
      const auto it = devicePorts().find(row.value("type", ""));
      if (it != devicePorts().end()) row["port"] = it->second;
      // The venue's devices are bound: the registry answers when.
      if (row.contains("bindedZelmoraTerminals") && !row.contains("bindedDateTime")) row["bindedDateTime"] = "2024-01-15 09:00:00.000Z";
    }
    const auto saved = std::find_if(registry.saved.begin(), registry.saved.end(),
                                    [&id](const Json& s) { return !id.empty() && textField(s, "_id") == id; });
    if (saved != registry.saved.end()) {
      out.push_back(*saved);
      placed.insert(id);
    } else {
      out.push_back(std::move(row));
    }
  }
  for (const Json& saved : registry.saved)
    if (!placed.count(textField(saved, "_id"))) out.push_back(saved);
  return out;
}

Json registerDevice(Json device) {
  DeviceRegistry& registry = deviceRegistry();
  if (textField(device, "_id").empty()) device["_id"] = "registry-device-" + std::to_string(registry.nextId++);
  // The venue's devices, as the registry lists them to its terminals.
  if (textField(device, "cloudPrefix").empty()) device["cloudPrefix"] = cloudPrefix;
  if (textField(device, "organizationId").empty()) device["organizationId"] = organizationId;
  registry.removedIds.erase(textField(device, "_id"));
  for (Json& saved : registry.saved) {
    if (textField(saved, "_id") == textField(device, "_id")) {
      saved = device;
      return device;
    }
  }
  registry.saved.push_back(device);
  return device;
}

bool unregisterDevice(const Json& device) {
  DeviceRegistry& registry = deviceRegistry();
  bool removed = false;
  for (auto it = registry.saved.begin(); it != registry.saved.end();) {
    if (sameDevice(*it, device)) {
      it = registry.saved.erase(it);
      removed = true;
    } else {
      ++it;
    }
  }
  for (const Json& row : rows("devices")) {
    if (row.is_object() && sameDevice(row, device)) {
      registry.removedIds.insert(textField(row, "_id"));
      removed = true;
    }
  }
  return removed;
}

void clearDeviceRegistry() { deviceRegistry() = DeviceRegistry(); }

Json terminalStaff() {
  Json out = Json::array();
  for (const Json& row : rows("staffMembers")) out.push_back(row);
  return out;
}

QString latestHash(const char* field) {
  const auto hashes = references().find("hashes");
  if (hashes == references().end()) return {};
  const auto it = hashes->find(field);
  return it != hashes->end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

Json cloudInformation() {
  Json info{{"cloudPrefix", cloudPrefix},
            {"language", "ru"},
            {"currency", "RUB"},
            {"terminalId", terminalId},
            {"organizationId", organizationId},
            {"terminalName", terminalName},
            {"useTableMode", true},
            {"printPrecheck", true},
            {"displayMode", false}};
  if (const auto hashes = references().find("hashes"); hashes != references().end()) {
    for (const auto& [key, value] : hashes->items()) info[key] = value;
  }
  for (const auto& [key, value] : extraFields().items()) info[key] = value;
  return info;
}

void setCloudInformationField(const std::string& key, Json value) {
  extraFields()[key] = std::move(value);
  auto& list = publishers();
  list.erase(std::remove_if(list.begin(), list.end(), [](const Publisher& p) { return p.guard.isNull(); }), list.end());
  for (const Publisher& p : list) p.standIn->setCloudInformation(cloudInformation());
}

void publishCloudInformation(CloudStandIn& mobileApi) {
  auto& list = publishers();
  list.erase(std::remove_if(list.begin(), list.end(), [](const Publisher& p) { return p.guard.isNull(); }), list.end());
  list.push_back(Publisher{QPointer<QObject>(&mobileApi.http()), &mobileApi});
  mobileApi.setCloudInformation(cloudInformation());
}

bool isDemoAuthorization(const QByteArray& authorization) {
  return authorization == QByteArray("Bearer ") + terminalToken ||
         authorization == QByteArray("Bearer ") + managerStaffToken ||
         authorization == QByteArray("Bearer ") + courierStaffToken ||
         authorization == QByteArray("Bearer ") + displayTerminalToken;
}

}  // namespace zelmora::standin::demo
