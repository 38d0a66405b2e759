// The cloud's floor plan: halls (/hall) and tables (/table) of the demo venue,
// kept per stand-in so that the terminal's edits show in the next list, with
// their list hashes in the cloud information. Every route answers only a demo
// venue token.

#include "cloud/cloud_stand_in.h"
#include "cloud/demo_venue.h"

#include <QCryptographicHash>
#include <QUuid>

#include <memory>
#include <optional>
#include <set>

namespace zelmora::standin {

namespace {

using demo::Json;

// One instance serves all the routes through a shared pointer, so a hall added by one handler is
// seen at once by the table routes. Both fields hold arrays of row objects keyed by "_id".
struct FloorPlanCloud {
  Json halls = Json::array();
  Json tables = Json::array();
};

HttpAnswer floorPlanUnauthorized() { return jsonAnswer(Json{{"statusCode", 401}, {"error", "UNAUTHORIZED"}}, 401); }
HttpAnswer floorPlanRefusal(int status, const char* message) {
  return jsonAnswer(Json{{"statusCode", status}, {"message", message}}, status);
}

// Any text that changes whenever the list changes.
std::string floorPlanHash(const char* kind, const Json& rows) {
  // The hash covers the whole serialised array, so adding, removing or reordering rows or editing
  // a field gives another text. Twelve hex digits of the SHA-1 are kept after the kind, as in
  // "halls-" plus 12 digits.
  const QByteArray bytes = QByteArray::fromStdString(rows.dump());
  return std::string(kind) + "-" + QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(12).toStdString();
}

// Has to run after the lists have changed, since it hashes them as they stand at the call.
void publishFloorPlanHashes(const FloorPlanCloud& cloud) {
  demo::setCloudInformationField("latestHallsHash", floorPlanHash("halls", cloud.halls));
  demo::setCloudInformationField("latestTablesHash", floorPlanHash("tables", cloud.tables));
}

std::optional<Json> floorPlanBody(const HttpRequest& r) {
  // The false argument turns parse exceptions off: malformed or empty text comes back as a
  // discarded value, which the next line turns into nullopt along with arrays and plain values.
  Json body = Json::parse(r.body.toStdString(), nullptr, false);
  if (body.is_discarded() || !body.is_object()) return std::nullopt;
  return body;
}

// Once this returns true, body[key] on the const object and get<std::string>() are both valid; the
// routes rely on that. An empty string passes.
bool floorPlanText(const Json& body, const char* key) {
  const auto it = body.find(key);
  return it != body.end() && it->is_string();
}

// The pointer leads into the array itself, so writing through it edits the stored row. It holds
// only until a row is added or the array is replaced.
Json* floorPlanRowById(Json& rows, const std::string& id) {
  for (Json& row : rows)
    if (row.value("_id", std::string()) == id) return &row;
  return nullptr;
}

// The eight characters are the first group of a random UUID, before its first dash, so an id looks
// like "hall-1a2b3c4d".
std::string newFloorPlanId(const char* prefix) {
  return std::string(prefix) + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toStdString();
}

using FloorPlanRoute = HttpAnswer (*)(FloorPlanCloud&, const Json& body);

// Wraps a changing route in the shared steps. The token is checked before the body, so a caller
// without a demo token gets 401 even for broken JSON, and the route itself can count on a JSON
// object.
HttpHandler floorPlanRoute(std::shared_ptr<FloorPlanCloud> cloud, FloorPlanRoute route) {
  return [cloud, route](const HttpRequest& r) {
    if (!demo::isDemoAuthorization(r.header("Authorization"))) return floorPlanUnauthorized();
    const std::optional<Json> body = floorPlanBody(r);
    if (!body) return floorPlanRefusal(400, "Invalid body");
    HttpAnswer answer = route(*cloud, *body);
    // Runs after refusals too; the lists are then unchanged and the same hashes are written again.
    publishFloorPlanHashes(*cloud);
    return answer;
  };
}

HttpAnswer addHallRoute(FloorPlanCloud& cloud, const Json& body) {
  if (!floorPlanText(body, "name")) return floorPlanRefusal(400, "name is required");
  Json hall{{"_id", newFloorPlanId("hall-")},
            {"cloudPrefix", demo::cloudPrefix},
            {"name", body["name"]},
            {"organizationId", body.value("organizationId", Json(nullptr))}};
  cloud.halls.push_back(hall);
  // The answer carries the stored row, which is how the caller learns the new "_id".
  return jsonAnswer(hall);
}

// Takes the row of the body's "id" out of `rows`; `notFound` when there is none.
HttpAnswer deleteFloorPlanRow(Json& rows, const Json& body, const char* notFound) {
  if (!floorPlanText(body, "id")) return floorPlanRefusal(400, "id is required");
  const std::string id = body["id"].get<std::string>();
  // Checking first lets an unknown id answer 404 before the list is touched.
  if (!floorPlanRowById(rows, id)) return floorPlanRefusal(404, notFound);
  Json kept = Json::array();
  for (const Json& row : rows)
    if (row.value("_id", std::string()) != id) kept.push_back(row);
  // The kept rows are gathered in a second array and swapped in at the end, so nothing is erased
  // from the array while it is being walked. The order of the remaining rows stays.
  rows = std::move(kept);
  return jsonAnswer(Json{{"statusCode", 200}, {"deleted", id}});
}

HttpAnswer deleteHallRoute(FloorPlanCloud& cloud, const Json& body) {
  return deleteFloorPlanRow(cloud.halls, body, "Hall not found");
}

// Every check comes before the row is built, so a refused request leaves the tables as they were.
// The hall lookup is last and is the only one to answer 404; the others answer 400.
HttpAnswer addTableRoute(FloorPlanCloud& cloud, const Json& body) {
  static const std::set<std::string> types{"square", "circle", "longHorizontal", "longVertical"};
  static const std::set<std::string> colors{"oak", "dark_oak", "marble"};
  if (!floorPlanText(body, "name") || !floorPlanText(body, "type") || !floorPlanText(body, "hallId"))
    return floorPlanRefusal(400, "name, type and hallId are required");
  if (!types.count(body["type"].get<std::string>())) return floorPlanRefusal(400, "Unknown table type");
  // The colour is optional: a missing key and an explicit null both end up as null in the row.
  // Anything else must be a string from the set, and is_string() is tested first because
  // get<std::string>() throws on other types.
  const Json color = body.value("color", Json(nullptr));
  if (!color.is_null() && (!color.is_string() || !colors.count(color.get<std::string>())))
    return floorPlanRefusal(400, "Unknown table color");
  if (!floorPlanRowById(cloud.halls, body["hallId"].get<std::string>())) return floorPlanRefusal(404, "Hall not found");
  // A new table starts at 10, 10 in posX and posY, while its mobile position stays null until a
  // move with the "phone" layout sets it.
  Json table{{"_id", newFloorPlanId("table-")},
             {"cloudPrefix", demo::cloudPrefix},
             {"name", body["name"]},
             {"posX", 10.0},
             {"posY", 10.0},
             {"mobilePosX", nullptr},
             {"mobilePosY", nullptr},
             {"type", body["type"]},
             {"color", color},
             {"hallId", body["hallId"]},
             {"organizationId", body.value("organizationId", Json(nullptr))}};
  cloud.tables.push_back(table);
  return jsonAnswer(table);
}

// Here "type" names the layout being edited, not the table's shape as in addTableRoute. With type
// "phone", posX 40 and posY 25, the row gets mobilePosX 40 and mobilePosY 25, and its posX and
// posY stay.
HttpAnswer moveTableRoute(FloorPlanCloud& cloud, const Json& body) {
  if (!floorPlanText(body, "tableId") || !floorPlanText(body, "type")) return floorPlanRefusal(400, "tableId and type are required");
  const auto x = body.find("posX");
  const auto y = body.find("posY");
  if (x == body.end() || y == body.end() || !x->is_number() || !y->is_number())
    return floorPlanRefusal(400, "posX and posY are required");
  const std::string layout = body["type"].get<std::string>();
  if (layout != "tablet" && layout != "phone") return floorPlanRefusal(400, "Unknown layout");
  // No row is added between this lookup and the writes, so the pointer stays good.
  Json* table = floorPlanRowById(cloud.tables, body["tableId"].get<std::string>());
  if (!table) return floorPlanRefusal(404, "Table not found");
  (*table)[layout == "tablet" ? "posX" : "mobilePosX"] = x->get<double>();
  (*table)[layout == "tablet" ? "posY" : "mobilePosY"] = y->get<double>();
  return jsonAnswer(*table);
}

HttpAnswer deleteTableRoute(FloorPlanCloud& cloud, const Json& body) {
  return deleteFloorPlanRow(cloud.tables, body, "Table not found");
}

void installFloorPlanEndpoints(CloudStandIn& mobileApi, CloudStandIn&) {
  // Each handler below captures its own copy of this pointer, which keeps the lists alive after
  // this function returns.
  auto cloud = std::make_shared<FloorPlanCloud>();
  cloud->halls = demo::rows("halls");
  cloud->tables = demo::rows("tables");
  // Published before any request, so the cloud information matches the starting lists from the
  // outset.
  publishFloorPlanHashes(*cloud);
  mobileApi.route("GET", QStringLiteral("/hall"), [cloud](const HttpRequest& r) {
    if (!demo::isDemoAuthorization(r.header("Authorization"))) return floorPlanUnauthorized();
    return jsonAnswer(Json{{"statusCode", 200}, {"halls", cloud->halls}});
  });
  mobileApi.route("GET", QStringLiteral("/table"), [cloud](const HttpRequest& r) {
    if (!demo::isDemoAuthorization(r.header("Authorization"))) return floorPlanUnauthorized();
    return jsonAnswer(Json{{"statusCode", 200}, {"tables", cloud->tables}});
  });
  mobileApi.route("POST", QStringLiteral("/hall"), floorPlanRoute(cloud, &addHallRoute));
  mobileApi.route("DELETE", QStringLiteral("/hall"), floorPlanRoute(cloud, &deleteHallRoute));
  // The verbs differ between the two paths: PUT adds a table and POST moves one, whereas POST on
  // /hall adds a hall.
  mobileApi.route("PUT", QStringLiteral("/table"), floorPlanRoute(cloud, &addTableRoute));
  mobileApi.route("POST", QStringLiteral("/table"), floorPlanRoute(cloud, &moveTableRoute));
  mobileApi.route("DELETE", QStringLiteral("/table"), floorPlanRoute(cloud, &deleteTableRoute));
}

const EndpointRegistration floorPlanRegistration("floorPlan", &installFloorPlanEndpoints);

}  // namespace

}  // namespace zelmora::standin
