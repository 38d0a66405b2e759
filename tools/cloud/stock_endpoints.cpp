// The demo venue's stock area: GET /warehouse, /counteragent,
// /shipmentCategory, /writeoffCategory and /tap (whole lists, every row with
// the demo cloud's prefix), POST /warehouseLatestReport and GET
// /warehouseMovesByIngredientId. Every route answers only a demo venue token.

#include "cloud/stock_endpoints.h"

#include "cloud/cloud_stand_in.h"
#include "cloud/demo_venue.h"

#include <cstdio>
#include <functional>
#include <iterator>
#include <map>

namespace zelmora::standin {

namespace stock {

namespace {

using demo::Json;

// The one mutable state behind these routes. Handlers read `data` afresh on each request through
// `section`, and their answers pass through `faulted`, which looks up `faults` by route path.
// Tests change both through the public setters, so a change shows in the next answer without
// reinstalling a route.
struct StockCloud {
  Json data;
  std::map<QString, StockFault> faults;
};

// The central warehouse's report is made here rather than kept in the file:
// 2,000 ingredients and 300 preparations whose levels fall on every side of
// the stock-level tests (at, below and above min, min × 1.3 and max, no levels,
// both levels passed at once, below zero), counted in every demo unit.
constexpr const char* storeWarehouseId = "demo-wh-store";
constexpr int storeIngredients = 2000;
constexpr int storePreparations = 300;

// Builds one report row purely from `i`, so the report is the same on every load. For i = 7 the
// unit index is 7 % 5 = 2 (mi-ml, scale 1000) and the level case is (7 / 5) % 11 = 1, which gives
// a quantity of 1000, a min of 1000 and a previous leftover of 1750.
Json storeEntry(const char* idPrefix, const char* namePrefix, int i, bool preparation) {
  static const char* const words[] = {"Мука", "Сахар", "Молоко", "Сливки", "Масло", "Сыр", "Томаты", "Огурцы",
                                      "Лук", "Морковь", "Говядина", "Курица", "Рис", "Гречка", "Кофе", "Чай",
                                      "Соль", "Перец", "Яйцо", "Шоколад"};
  static const char* const units[] = {"mi-g", "mi-kg", "mi-ml", "mi-l", "mi-pcs"};
  // Units of a kilo or a litre count in thousandths of the gram levels.
  static const double scales[] = {1000, 1, 1000, 1, 10};
  // Ingredients rotate through the five units, while preparations stay in the first one. `units`
  // and `scales` are read with the same index, so the two arrays must keep the same length and
  // order.
  const std::size_t unit = preparation ? 0 : std::size_t(i % 5);
  const double k = scales[unit];
  Json e = Json::object();
  e["ingredientId"] = std::string(idPrefix) + std::to_string(i);
  e["name"] = std::string(namePrefix) + words[i % 20] + " " + std::to_string(i + 1);
  e["measurementItemId"] = units[unit];
  double q = 0;
  Json min = nullptr;
  Json max = nullptr;
  // Dividing by 5 first gives five neighbouring rows the same level case, one row for each
  // ingredient unit. The full set of 11 cases in five units therefore repeats every 55 rows.
  switch ((i / 5) % 11) {
    case 0: q = 0.5 * k; min = 1 * k; break;             // below min
    case 1: q = 1 * k; min = 1 * k; break;               // at min
    case 2: q = 1.2 * k; min = 1 * k; break;             // to order
    case 3: q = 1.3 * k; min = 1 * k; break;             // at min × 1.3
    case 4: q = 1.31 * k; min = 1 * k; max = 5 * k; break;  // just normal
    case 5: q = 5 * k; min = 1 * k; max = 5 * k; break;  // at max
    case 6: q = 6 * k; min = 1 * k; max = 5 * k; break;  // overstocked
    case 7: q = 2.5 * k; break;                          // no levels
    // These numbers are not scaled by `k`. With min 10 the order threshold is 13, so 12.5 is below
    // it and at the same time above the max of 12.
    case 8: q = 12.5; min = 10; max = 12; break;         // to order and overstocked
    case 9: q = -0.25 * k; min = 0; break;               // below zero
    default: q = 3 * k; max = 4 * k; break;
  }
  e["previousLeftoverQuantity"] = q + 0.75 * k;
  e["latestQuantity"] = q;
  // Rows whose index divides by 3 leave the key out altogether, while others may carry an explicit
  // zero (i = 4 gives 4 % 4 = 0). Readers thus meet both a missing and a zero preparation
  // quantity.
  if (i % 3 != 0) e["preparationQuantity"] = 0.1 * k * double(i % 4);
  // Both level keys are written for each row, as null when the case sets no level.
  e["minLeftover"] = min;
  e["maxLeftover"] = max;
  return e;
}

// Needs `data` to be an object already. Indexing creates "reports" when it is absent, and a report
// stored under the same warehouse id is replaced.
void addGeneratedStore(Json& data) {
  Json ingredients = Json::array();
  for (int i = 0; i < storeIngredients; ++i) ingredients.push_back(storeEntry("store-ing-", "", i, false));
  Json preparations = Json::array();
  for (int i = 0; i < storePreparations; ++i) preparations.push_back(storeEntry("store-prep-", "П/Ф ", i, true));
  data["reports"][storeWarehouseId] = Json{{"forDate", "2024-03-05T00:00:00.000+03:00"},
                                           {"ingredients", std::move(ingredients)},
                                           {"preparations", std::move(preparations)}};
}

// The moves of a central warehouse item: every type, corrections with and
// without a counted quantity, sales with and without a product; every
// seventh item has none.
Json generatedStoreMoves(const std::string& itemId) {
  Json moves = Json::array();
  // The item id's hash drives every variation below, so asking twice for an item within one run
  // gives the same moves. `std::hash` promises no stable value between runs or libraries, so tests
  // should not rely on the exact moves of an id.
  std::size_t seed = std::hash<std::string>{}(itemId);
  if (seed % 7 == 0) return moves;
  static const char* const types[] = {"shipment", "move_in",  "realization_in",  "production",     "sale",
                                      "sale",     "writeoff", "move_out",        "realization_out", "production_out",
                                      "correction", "correction", "return"};
  // Starts between 06:00 and 06:49 and moves on 37 minutes for each move kept. Even with all 13
  // types the last one falls at 14:13 at the latest, so the times stay in order within one day.
  int minute = 6 * 60 + int(seed % 50);
  for (std::size_t t = 0; t < std::size(types); ++t) {
    // Types at indexes 0, 4, 8 and 12 stay under every item that has moves; the others drop out
    // when the shifted seed divides by 3. A seed of 8 keeps indexes 1 to 3, but loses 5, since 8
    // >> 5 is 0.
    if ((seed >> t) % 3 == 0 && t % 4 != 0) continue;  // not every type under every item
    // The remainder keeps the quantity between 0.5 and 90.4 in steps of a tenth. Seed 8 at index 0
    // gives 0.8 + 0.5 = 1.3.
    Json move{{"type", types[t]}, {"quantity", double((seed + t * 37) % 900) / 10.0 + 0.5}};
    char at[40];
    std::snprintf(at, sizeof at, "2024-03-05T%02d:%02d:00.000Z", (minute / 60) % 24, minute % 60);
    move["moveDateTime"] = at;
    minute += 37;
    // The types "sale" and "correction" stand twice in the table, so the index tells the two
    // apart. Reordering `types` means changing 4, 10 and 11 here as well.
    if (std::string(types[t]) == "sale" && t == 4) move["productName"] = "Борщ с говядиной";
    if (std::string(types[t]) == "correction" && t == 10) move["realQuantity"] = double(seed % 400) + 7;
    if (std::string(types[t]) == "correction" && t == 11) move["quantity"] = -2.5;
    if (std::string(types[t]) == "writeoff" && seed % 2 == 0) move["quantity"] = -1.0;
    moves.push_back(std::move(move));
  }
  return moves;
}

// Anything but an object becomes an empty one, so the generated store can still be added and the
// lists simply come out empty.
Json readStockData() {
  Json data = demo::readDataFile("stock.json");
  if (!data.is_object()) data = Json::object();
  addGeneratedStore(data);
  return data;
}

// Built on first use, so it does not depend on the order in which other static objects are set up.
// The initializer must not call anything that comes back to `stockCloud`, such as
// `publishStockHashes`, because that would re-enter the static while it is still being built.
StockCloud& stockCloud() {
  static StockCloud cloud = [] {
    StockCloud c;
    c.data = readStockData();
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
  // A status other than 200 replaces the whole answer, which is why the delay and the dropped link
  // are set afterwards. `malformed` comes last and wins over the body: status 500 with `malformed`
  // sends "{" under a 500.
  if (fault.status != 200) answer = jsonAnswer(Json{{"statusCode", fault.status}, {"error", "STAND_IN_FAULT"}}, fault.status);
  answer.delayMs = fault.delayMs;
  answer.dropConnection = fault.dropConnection;
  if (fault.malformed) answer.body = "{";
  return answer;
}

// Works on copies, so the stored rows stay free of the prefix and `stockList` hands them out
// without it. Anything that is not an array yields an empty list.
Json withPrefix(const Json& rows) {
  Json out = Json::array();
  if (!rows.is_array()) return out;
  for (Json row : rows) {
    row["cloudPrefix"] = demo::cloudPrefix;
    out.push_back(std::move(row));
  }
  return out;
}

// Returns a reference into the live data, or a shared null when the key is absent; looping over
// that null does nothing. Do not hold the reference across `setStockList` or `resetStockData`,
// which may move or replace what it points to.
const Json& section(const char* key) {
  static const Json none = Json();
  const Json& data = stockCloud().data;
  const auto it = data.find(key);
  return it == data.end() ? none : *it;
}

// `path` is the key for faults, and `listName` is both the key in the data and the field in the
// answer. The handler keeps the bare pointer, so pass a string literal or something that lives as
// long as the route.
HttpHandler listRoute(QString path, const char* listName) {
  return [path, listName](const HttpRequest& r) {
    if (!demo::isDemoAuthorization(r.header("Authorization"))) return stockUnauthorized();
    return faulted(path, jsonAnswer(Json{{"statusCode", 200}, {listName, withPrefix(section(listName))}}));
  };
}

// The first warehouse of the organization in id order, for a report asked without a warehouse.
std::string firstWarehouseOf(const std::string& organizationId) {
  // Ids compare as text, so "wh-10" comes before "wh-2". The result is empty when the organization
  // has no warehouse, and `latestReport` then finds no match and normally answers a null report.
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
  // With exceptions turned off, broken JSON parses to a discarded value, which fails the
  // `is_object` test below and ends as a 400.
  const Json body = Json::parse(r.body.toStdString(), nullptr, false);
  if (!body.is_object() || !body.contains("organizationId") || !body["organizationId"].is_string()) {
    return faulted(path, jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_REQUEST"}}, 400));
  }
  const std::string organizationId = body["organizationId"].get<std::string>();
  // A `warehouseId` that is missing, null or not a string means the organization's first
  // warehouse.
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
  // An unknown warehouse, one of another organization and one without a report all end as status
  // 200 with a null report, not as an error.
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
  // Moves stored in the file win over generated ones, even when the stored list is empty.
  // Generation steps in only for the central warehouse and only when the key is absent.
  if (warehouseId == storeWarehouseId && !(moves.is_object() && moves.contains(key))) list = generatedStoreMoves(itemId);
  return faulted(path, jsonAnswer(Json{{"statusCode", 200}, {"warehouseMoves", list}}));
}

HttpAnswer taps(const HttpRequest& r) {
  const QString path = QStringLiteral("/tap");
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return stockUnauthorized();
  // Presence of the parameter decides, not its content: without it every tap is returned, while an
  // empty value keeps only the taps whose organization id is empty or absent.
  const bool byOrganization = r.query.hasQueryItem(QStringLiteral("organizationId"));
  const std::string organizationId =
      r.query.queryItemValue(QStringLiteral("organizationId"), QUrl::FullyDecoded).toStdString();
  Json rows = Json::array();
  // The demo cloud "zm2" has taps of its own, with the demo kegs it connects.
  const bool zm2 = r.query.queryItemValue(QStringLiteral("targetCloudPrefix")) == QStringLiteral("zm2");
  Json source = withPrefix(section(zm2 ? "zm2Taps" : "taps"));
  if (zm2) {
    // Overwrites the prefix `withPrefix` has just set, so these taps read as belonging to the
    // other cloud.
    for (Json& tap : source) tap["cloudPrefix"] = "zm2";
  }
  for (const Json& tap : source) {
    if (!byOrganization || tap.value("organizationId", std::string()) == organizationId) rows.push_back(tap);
  }
  return faulted(path, jsonAnswer(Json{{"statusCode", 200}, {"taps", rows}}));
}

void installStockEndpoints(CloudStandIn& mobileApi, CloudStandIn&) {
  // Puts the file's hashes into the cloud information before the list routes are added, so hashes
  // and lists agree from the start.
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

// Returns a copy. Callers such as the tap endpoints edit it freely and must hand it back through
// `setStockList` for the change to count.
nlohmann::ordered_json stockList(const char* listName) {
  const Json& rows = section(listName);
  return rows.is_array() ? rows : Json::array();
}

// Replaces any earlier fault of the path as a whole; fields are not merged.
void setStockFault(const QString& path, StockFault fault) { stockCloud().faults[path] = fault; }
void clearStockFaults() { stockCloud().faults.clear(); }

void setStockList(const char* listName, nlohmann::ordered_json rows, const char* latestHash) {
  stockCloud().data[listName] = std::move(rows);
  // Without a hash the rows change but the published hash stays as it was. A list with no entry in
  // `fields`, such as "zm2Taps", never moves a hash, even if one is given.
  if (!latestHash) return;
  static const std::map<std::string, std::string> fields = {
      {"warehouses", "latestWarehousesHash"},
      {"counteragents", "latestCounteragentsHash"},
      {"shipmentCategories", "latestShipmentCategoriesHash"},
      {"writeoffCategories", "latestWriteoffCategoriesHash"},
      {"taps", "latestTapsHash"}};
  const auto it = fields.find(listName);
  if (it == fields.end()) return;
  // Kept in the data as well as published, so a later `publishStockHashes` repeats the new value
  // instead of the file's.
  stockCloud().data["hashes"][it->second] = latestHash;
  demo::setCloudInformationField(it->second, latestHash);
}

void resetStockData() {
  StockCloud& cloud = stockCloud();
  cloud.data = readStockData();
  cloud.faults.clear();
  // Has to follow the reload, since it publishes whatever `data` holds at that moment.
  publishStockHashes();
}

}  // namespace stock

}  // namespace zelmora::standin
