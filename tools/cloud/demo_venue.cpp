#include "cloud/demo_venue.h"

#include "cloud/cloud_stand_in.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace zelmora::standin::demo {

namespace {

// The data folder beside this source file (the stand-in runs from the build tree).
QString dataPath(const char* fileName) {
  return QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("data/") + QLatin1String(fileName));
}

Json loadData() {
  QFile file(dataPath("references.json"));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "demo venue: could not read %s\n", qPrintable(file.fileName()));
    return Json::object();
  }
  return Json::parse(file.readAll().toStdString());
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

const Json& references() {
  static const Json data = loadData();
  return data;
}

const Json& rows(const char* listName) {
  static const Json empty = Json::array();
  const auto it = references().find(listName);
  return it == references().end() ? empty : *it;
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
         authorization == QByteArray("Bearer ") + managerStaffToken;
}

}  // namespace zelmora::standin::demo
