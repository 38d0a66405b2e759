// The demo venue's stock area: GET /warehouse, /counteragent,
// /shipmentCategory, /writeoffCategory and /tap (whole lists, every row with
// the demo cloud's prefix), POST /warehouseLatestReport and GET
// /warehouseMovesByIngredientId. Every route answers only a demo venue token.

#include "cloud/stock_endpoints.h"

#include "cloud/cloud_stand_in.h"
#include "cloud/demo_venue.h"

#include <map>

namespace zelmora::standin {

namespace stock {

namespace {

using demo::Json;

struct StockCloud {
  Json data;
  std::map<QString, StockFault> faults;
};

StockCloud& stockCloud() {
  static StockCloud cloud = [] {
    StockCloud c;
    c.data = demo::readDataFile("stock.json");
    if (!c.data.is_object()) c.data = Json::object();
    return c;
  }();
  return cloud;
}

// The list hashes of the cloud information, as the data names them.
void publishStockHashes() {
  const Json& data = stockCloud().data;
  const auto hashes = data.find("hashes");
  if (hashes == data.end() || !hashes->is_object()) return;
  for (auto it = hashes->begin(); it != hashes->end(); ++it) demo::setCloudInformationField(it.key(), it.value());
}

HttpAnswer stockUnauthorized() { return jsonAnswer(Json{{"statusCode", 401}, {"error", "UNAUTHORIZED"}}, 401); }

// The answer as the path's fault (if any) makes it.
HttpAnswer faulted(const QString& path, HttpAnswer answer) {
  const auto it = stockCloud().faults.find(path);
  if (it == stockCloud().faults.end()) return answer;
  const StockFault& fault = it->second;
  if (fault.status != 200) answer = jsonAnswer(Json{{"statusCode", fault.status}, {"error", "STAND_IN_FAULT"}}, fault.status);
  answer.delayMs = fault.delayMs;
  answer.dropConnection = fault.dropConnection;
  if (fault.malformed) answer.body = "{";
  return answer;
}

Json withPrefix(const Json& rows) {
  Json out = Json::array();
  if (!rows.is_array()) return out;
  for (Json row : rows) {
    row["cloudPrefix"] = demo::cloudPrefix;
    out.push_back(std::move(row));
  }
  return out;
}

const Json& section(const char* key) {
  static const Json none = Json();
  const Json& data = stockCloud().data;
  const auto it = data.find(key);
  return it == data.end() ? none : *it;
}

HttpHandler listRoute(QString path, const char* listName) {
  return [path, listName](const HttpRequest& r) {
    if (!demo::isDemoAuthorization(r.header("Authorization"))) return stockUnauthorized();
    return faulted(path, jsonAnswer(Json{{"statusCode", 200}, {listName, withPrefix(section(listName))}}));
  };
}

// The first warehouse of the organization in id order, for a report asked without a warehouse.
std::string firstWarehouseOf(const std::string& organizationId) {
  std::string first;
  for (const Json& w : section("warehouses")) {
    if (w.value("organizationId", Json()) != organizationId) continue;
    const std::string id = w.value("_id", std::string());
    if (first.empty() || id < first) first = id;
  }
  return first;
}

HttpAnswer latestReport(const HttpRequest& r) {
  const QString path = QStringLiteral("/warehouseLatestReport");
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return stockUnauthorized();
  const Json body = Json::parse(r.body.toStdString(), nullptr, false);
  if (!body.is_object() || !body.contains("organizationId") || !body["organizationId"].is_string()) {
    return faulted(path, jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_REQUEST"}}, 400));
  }
  const std::string organizationId = body["organizationId"].get<std::string>();
  std::string warehouseId = body.contains("warehouseId") && body["warehouseId"].is_string()
                                ? body["warehouseId"].get<std::string>()
                                : firstWarehouseOf(organizationId);
  // A warehouse of another organization has no report for this one.
  bool belongs = false;
  for (const Json& w : section("warehouses")) {
    if (w.value("_id", std::string()) == warehouseId && w.value("organizationId", Json()) == organizationId) {
      belongs = true;
    }
  }
  const Json& reports = section("reports");
  Json report = nullptr;
  if (belongs && reports.is_object() && reports.contains(warehouseId)) report = reports[warehouseId];
  return faulted(path, jsonAnswer(Json{{"statusCode", 200}, {"report", report}}));
}

HttpAnswer warehouseMoves(const HttpRequest& r) {
  const QString path = QStringLiteral("/warehouseMovesByIngredientId");
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return stockUnauthorized();
  const std::string warehouseId = r.query.queryItemValue(QStringLiteral("warehouseId"), QUrl::FullyDecoded).toStdString();
  const std::string itemId = r.query.queryItemValue(QStringLiteral("ingredientId"), QUrl::FullyDecoded).toStdString();
  const Json& moves = section("moves");
  const std::string key = warehouseId + "/" + itemId;
  Json list = moves.is_object() && moves.contains(key) ? moves[key] : Json::array();
  return faulted(path, jsonAnswer(Json{{"statusCode", 200}, {"warehouseMoves", list}}));
}

HttpAnswer taps(const HttpRequest& r) {
  const QString path = QStringLiteral("/tap");
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return stockUnauthorized();
  const bool byOrganization = r.query.hasQueryItem(QStringLiteral("organizationId"));
  const std::string organizationId =
      r.query.queryItemValue(QStringLiteral("organizationId"), QUrl::FullyDecoded).toStdString();
  Json rows = Json::array();
  for (const Json& tap : withPrefix(section("taps"))) {
    if (!byOrganization || tap.value("organizationId", std::string()) == organizationId) rows.push_back(tap);
  }
  return faulted(path, jsonAnswer(Json{{"statusCode", 200}, {"taps", rows}}));
}

void installStockEndpoints(CloudStandIn& mobileApi, CloudStandIn&) {
  publishStockHashes();
  mobileApi.route("GET", QStringLiteral("/warehouse"), listRoute(QStringLiteral("/warehouse"), "warehouses"));
  mobileApi.route("GET", QStringLiteral("/counteragent"), listRoute(QStringLiteral("/counteragent"), "counteragents"));
  mobileApi.route("GET", QStringLiteral("/shipmentCategory"),
                  listRoute(QStringLiteral("/shipmentCategory"), "shipmentCategories"));
  mobileApi.route("GET", QStringLiteral("/writeoffCategory"),
                  listRoute(QStringLiteral("/writeoffCategory"), "writeoffCategories"));
  mobileApi.route("GET", QStringLiteral("/tap"), HttpHandler(&taps));
  mobileApi.route("POST", QStringLiteral("/warehouseLatestReport"), HttpHandler(&latestReport));
  mobileApi.route("GET", QStringLiteral("/warehouseMovesByIngredientId"), HttpHandler(&warehouseMoves));
}

const EndpointRegistration stockRegistration("stock", &installStockEndpoints);

}  // namespace

void setStockFault(const QString& path, StockFault fault) { stockCloud().faults[path] = fault; }
void clearStockFaults() { stockCloud().faults.clear(); }

void setStockList(const char* listName, nlohmann::ordered_json rows, const char* latestHash) {
  stockCloud().data[listName] = std::move(rows);
  if (!latestHash) return;
  static const std::map<std::string, std::string> fields = {
      {"warehouses", "latestWarehousesHash"},
      {"counteragents", "latestCounteragentsHash"},
      {"shipmentCategories", "latestShipmentCategoriesHash"},
      {"writeoffCategories", "latestWriteoffCategoriesHash"},
      {"taps", "latestTapsHash"}};
  const auto it = fields.find(listName);
  if (it == fields.end()) return;
  stockCloud().data["hashes"][it->second] = latestHash;
  demo::setCloudInformationField(it->second, latestHash);
}

void resetStockData() {
  StockCloud& cloud = stockCloud();
  cloud.data = demo::readDataFile("stock.json");
  if (!cloud.data.is_object()) cloud.data = Json::object();
  cloud.faults.clear();
  publishStockHashes();
}

}  // namespace stock

}  // namespace zelmora::standin
