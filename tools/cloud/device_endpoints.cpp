// The demo venue's device registry: POST /device binds (saves) a device and
// DELETE /device unbinds one; GET /device (the reference lists) lists the
// venue's rows with the registry's. Both writes take {"device": a device
// object with a text "type"} from a demo venue token. A save stores the
// device with the body's switches, bound at the time it answers as
// "updatedDate" (UTC, without zone marker), and answers the stored record. A body
// without a device gets 400. Refusals and silences are queued answers.
// POST /standIn/deviceFields {"devices": [{"_id": ..., field: value, ...}]} is
// the venue's back office editing its rows (a bank terminal moved to a legal
// entity, say): each listed device takes the given fields; an id the list
// does not hold gets 400 and changes nothing.

#include "cloud/cloud_stand_in.h"
#include "cloud/demo_venue.h"

#include <QDateTime>

#include <algorithm>
#include <vector>

namespace zelmora::standin {

namespace {

using demo::Json;

HttpAnswer deviceUnauthorized() { return jsonAnswer(Json{{"statusCode", 401}, {"error", "UNAUTHORIZED"}}, 401); }

std::optional<Json> readDeviceWriteBody(const HttpRequest& r) {
  const Json body = Json::parse(r.body.toStdString(), nullptr, false);
  const bool readable = body.is_object() && body.contains("device") && body["device"].is_object() &&
                        body["device"].contains("type") && body["device"]["type"].is_string();
  if (!readable) return std::nullopt;
  return body;
}

HttpAnswer deviceSave(const HttpRequest& r) {
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return deviceUnauthorized();
  const std::optional<Json> body = readDeviceWriteBody(r);
  if (!body) return jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_REQUEST"}}, 400);
  const QString updated = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  Json device = (*body)["device"];
  auto given = [&body](const char* key) -> const Json* {
    const auto it = body->find(key);
    return it != body->end() && !it->is_null() ? &*it : nullptr;
  };
  if (const Json* ip = given("newIpAddress")) device["ipAddress"] = *ip;
  if (const Json* v = given("printPrecheckSwitch")) device["printPrecheck"] = *v;
  if (const Json* v = given("printReportsSwitch")) device["printReports"] = *v;
  if (const Json* v = given("communicationThroughTrellionSwitch")) device["communicationThroughTrellion"] = *v;
  if (const Json* v = given("deviceCookingPlaceId")) device["cookingPlaces"] = Json::array({*v});
  if (const Json* v = given("deviceEncoding")) device["deviceEncoding"] = *v;
  if (const Json* v = given("updateBindedDateTime"); v && *v == Json(true)) device["bindedDateTime"] = updated.toStdString() + "Z";
  if (!device.contains("bindedZelmoraTerminals") || !device["bindedZelmoraTerminals"].is_array() ||
      device["bindedZelmoraTerminals"].empty())
    device["bindedZelmoraTerminals"] = Json::array({Json{{"terminalId", demo::terminalId}, {"terminalName", demo::terminalName}}});
  Json answer = demo::registerDevice(std::move(device));
  answer["statusCode"] = 200;
  answer["updatedDate"] = updated.toStdString();
  return jsonAnswer(answer);
}

HttpAnswer deviceDelete(const HttpRequest& r) {
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return deviceUnauthorized();
  const std::optional<Json> body = readDeviceWriteBody(r);
  if (!body) return jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_REQUEST"}}, 400);
  demo::unregisterDevice((*body)["device"]);  // a device it does not hold is unbound already
  return jsonAnswer(Json{{"statusCode", 200}});
}

HttpAnswer deviceFieldsEdit(const HttpRequest& r) {
  const Json body = Json::parse(r.body.toStdString(), nullptr, false);
  const Json* edits = body.is_object() && body.contains("devices") && body["devices"].is_array() ? &body["devices"] : nullptr;
  if (!edits) return jsonAnswer(Json{{"error", "BAD_REQUEST"}}, 400);
  const Json listed = demo::deviceRows();
  std::vector<Json> edited;
  for (const Json& edit : *edits) {
    const auto id = edit.is_object() ? edit.find("_id") : edit.end();
    if (id == edit.end() || !id->is_string()) return jsonAnswer(Json{{"error", "BAD_REQUEST"}}, 400);
    const auto row = std::find_if(listed.begin(), listed.end(),
                                  [&](const Json& d) { return d.is_object() && d.value("_id", Json()) == *id; });
    if (row == listed.end()) return jsonAnswer(Json{{"error", "NO_SUCH_DEVICE"}, {"_id", *id}}, 400);
    Json device = *row;
    for (const auto& [key, value] : edit.items()) device[key] = value;
    edited.push_back(std::move(device));
  }
  for (Json& device : edited) demo::registerDevice(std::move(device));
  return jsonAnswer(Json{{"result", "success"}});
}

void installDeviceEndpoints(CloudStandIn& mobileApi, CloudStandIn&) {
  demo::clearDeviceRegistry();
  mobileApi.route("POST", QStringLiteral("/device"), HttpHandler(&deviceSave));
  mobileApi.route("DELETE", QStringLiteral("/device"), HttpHandler(&deviceDelete));
  mobileApi.route("POST", QStringLiteral("/standIn/deviceFields"), HttpHandler(&deviceFieldsEdit));
}

const EndpointRegistration devicesRegistration("devices", &installDeviceEndpoints);

}  // namespace

}  // namespace zelmora::standin
