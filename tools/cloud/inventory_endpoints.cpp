#include "cloud/inventory_endpoints.h"

#include "cloud/cloud_stand_in.h"
#include "cloud/demo_venue.h"

#include <QDateTime>

#include <string>

namespace zelmora::standin {

namespace inventories {

namespace {

using demo::Json;

// An empty refusedFlag refuses nothing; otherwise it names the body flag whose updates fail.
struct InventoryCloud {
  Json checklists = demoInventories();
  std::vector<Json> posted;
  std::string refusedFlag;
};

InventoryCloud& inventoryCloud() {
  static InventoryCloud cloud;
  return cloud;
}

Json everyDay(bool on) {
  Json days = Json::object();
  for (const char* day : {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"}) days[day] = on;
  return days;
}

// A null latestValue means no amount is recorded yet. The quantityUnit key is left out altogether
// when there is none, rather than sent as null.
Json item(const char* ingredientId, const char* unitId, const Json& latestValue, bool today = true,
          const char* quantityUnit = nullptr) {
  Json i{{"cloudPrefix", demo::cloudPrefix},
         {"ingredientId", ingredientId},
         {"measurementItemId", unitId},
         {"weekdayParticipationMap", everyDay(today)},
         {"warningLimit", nullptr},
         {"warningMaxLimit", nullptr},
         {"latestValue", latestValue},
         {"latestValueUpdateDateTime", nullptr}};
  if (quantityUnit) i["quantityUnit"] = quantityUnit;
  return i;
}

// Builds a checklist that was never started: both times null and the index at 0. A caller that
// wants another state overwrites those fields afterwards. The items must be an array, because
// update() addresses them by index.
Json checklist(const char* id, const char* name, const char* warehouseId, const char* cookingPlaceId, const char* type,
               const char* status, Json items) {
  return Json{{"_id", id},
              {"name", name},
              {"cloudPrefix", demo::cloudPrefix},
              {"organizationId", demo::organizationId},
              {"warehouseId", warehouseId},
              {"cookingPlaceId", cookingPlaceId},
              {"type", type},
              {"startedDateTime", nullptr},
              {"finishedDateTime", nullptr},
              {"activeItemIndex", 0},
              {"status", status},
              {"items", std::move(items)}};
}

std::string utcNow() {
  return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toStdString();
}

// The terminal sends the weekday map back with texts: the cloud keeps booleans.
Json cloudWeekdays(const Json& sent) {
  // Booleans pass through, the text "true" becomes true and any other value becomes false.
  // Something other than an object gives an empty map.
  Json out = Json::object();
  if (!sent.is_object()) return out;
  for (auto it = sent.begin(); it != sent.end(); ++it) {
    out[it.key()] = it.value().is_boolean() ? it.value().get<bool>() : it.value() == Json("true");
  }
  return out;
}

HttpAnswer unauthorized() { return jsonAnswer(Json{{"statusCode", 401}, {"error", "UNAUTHORIZED"}}, 401); }

// Applies one posted update to the checklist with the same _id. The three update flags are tried
// in the order start, item, finish, and only the first one set takes effect. A body with none of
// them still gets 200 for a known checklist and changes nothing.
HttpAnswer update(const HttpRequest& r) {
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
  InventoryCloud& cloud = inventoryCloud();
  const Json body = Json::parse(r.body.toStdString(), nullptr, false);
  // Recorded before the body is validated or refused, so tests also see the failed attempts.
  // Unauthorized posts are not recorded.
  cloud.posted.push_back(body);
  if (!body.is_object() || !body.contains("inventoryChecklist") || !body["inventoryChecklist"].is_object()) {
    return jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_REQUEST"}}, 400);
  }
  // Refusing before the lookup guarantees that a 500 leaves the checklist as it was.
  if (!cloud.refusedFlag.empty() && body.value(cloud.refusedFlag, false) == true) {
    return jsonAnswer(Json{{"statusCode", 500}, {"error", "STAND_IN_REFUSAL"}}, 500);
  }
  const Json& sent = body["inventoryChecklist"];
  const std::string id = sent.value("_id", std::string());
  for (Json& stored : cloud.checklists) {
    if (stored.value("_id", std::string()) != id) continue;
    if (body.value("updateStartedDateTime", false) == true) {
      // Starting again rewinds the index but keeps the amounts counted so far.
      stored["status"] = "В процессе";
      stored["startedDateTime"] = utcNow();
      stored["activeItemIndex"] = 0;
    } else if (body.value("updateItemLatestValue", false) == true) {
      const std::string ingredientId = body.value("ingredientIdForLatestValue", std::string());
      // The index comes from the terminal's copy, not from the stored checklist. The same
      // ingredient can occur many times in a list, so the index picks the item and the ingredient
      // id confirms it. On a mismatch no item changes, yet a result sent along is still kept.
      const qint64 index = sent.value("activeItemIndex", qint64(0));
      Json& items = stored["items"];
      if (index >= 0 && index < qint64(items.size()) && items[std::size_t(index)].value("ingredientId", std::string()) == ingredientId) {
        Json& counted = items[std::size_t(index)];
        // A skipped item, or one without a numeric amount, keeps its old value and time, but the
        // index still moves on.
        if (body.value("shouldSkip", false) != true && body.contains("ingredientAmount") &&
            body["ingredientAmount"].is_number()) {
          counted["latestValue"] = body["ingredientAmount"];
          counted["latestValueUpdateDateTime"] = utcNow();
        }
        counted["weekdayParticipationMap"] = cloudWeekdays(counted["weekdayParticipationMap"]);
        // The index stops at the last item: with 3 items, counting index 0 gives 1, while counting
        // index 2 gives min(3, 2) = 2.
        stored["activeItemIndex"] = std::min<qint64>(index + 1, qint64(items.size()) - 1);
      }
      if (body.contains("inventoryItemResult") && body["inventoryItemResult"].is_object()) {
        // The array is created with the first result; a checklist without results has no such key.
        Json& results = stored["results"];
        if (!results.is_array()) results = Json::array();
        results.push_back(body["inventoryItemResult"]);
      }
    } else if (body.value("updateFinishedDateTime", false) == true) {
      stored["status"] = "Пройден";
      stored["finishedDateTime"] = utcNow();
    }
    return jsonAnswer(Json{{"statusCode", 200}});
  }
  return jsonAnswer(Json{{"statusCode", 404}, {"error", "NOT_FOUND"}}, 404);
}

void installInventoryEndpoints(CloudStandIn& mobileApi, CloudStandIn&) {
  mobileApi.route("GET", QStringLiteral("/inventory"), [](const HttpRequest& r) {
    if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
    Json rows = Json::array();
    // Each row is a copy, so erasing its results leaves the stored checklist intact.
    for (Json row : inventoryCloud().checklists) {
      row.erase("results");  // kept for the stand-in's readers only
      rows.push_back(std::move(row));
    }
    return jsonAnswer(Json{{"statusCode", 200}, {"inventories", std::move(rows)}});
  });
  mobileApi.route("POST", QStringLiteral("/inventoryUpdate"), HttpHandler(&update));
  // The control routes ask for no token. This one returns the checklists with their results.
  mobileApi.route("GET", QStringLiteral("/standIn/inventoryUpdates"), [](const HttpRequest&) {
    Json list = Json::array();
    for (const Json& body : inventoryCloud().posted) list.push_back(body);
    return jsonAnswer(Json{{"statusCode", 200}, {"updates", std::move(list)}, {"inventories", inventoryCloud().checklists}});
  });
  // {"flag": "updateItemLatestValue"} refuses those updates; {"flag": null} accepts them again.
  mobileApi.route("POST", QStringLiteral("/standIn/inventoryRefuse"), [](const HttpRequest& r) {
    const Json body = Json::parse(r.body.toStdString(), nullptr, false);
    const Json flag = body.is_object() ? body.value("flag", Json()) : Json();
    // Any flag that is not a text, and any body that is not an object, clears the refusal.
    inventoryCloud().refusedFlag = flag.is_string() ? flag.get<std::string>() : std::string();
    return jsonAnswer(Json{{"statusCode", 200}});
  });
}

const EndpointRegistration inventoryRegistration("inventories", &installInventoryEndpoints);

}  // namespace

Json demoInventories() {
  Json list = Json::array();
  // Preparations of the hot kitchen: the broth counted in portions of 250 g, the dough not today.
  list.push_back(checklist("demo-inv-kitchen", "Заготовки горячего цеха", "demo-wh-kitchen", "cp-kitchen",
                           "preparation", "Ожидает прохождения",
                           Json::array({item("prep-broth", "mi-kg", 2, true, "portion"),
                                        item("prep-dough", "mi-g", nullptr, false), item("prep-sauce", "mi-g", 400)})));
  list.push_back(checklist("demo-inv-bar", "Остатки бара", "demo-wh-bar", "cp-bar", "ingredient", "Ожидает прохождения",
                           Json::array({item("ing-milk", "mi-l", 8), item("ing-sugar", "mi-kg", 3.5)})));
  // The finished checklist is patched after building: started three hours ago, finished two hours
  // ago, with the index on the last of its two items.
  Json done = checklist("demo-inv-cold", "Холодный цех, вечер", "demo-wh-kitchen", "cp-cold", "ingredient", "Пройден",
                        Json::array({item("ing-potato", "mi-kg", 12.5), item("ing-beef", "mi-g", 2500.5)}));
  const QDateTime now = QDateTime::currentDateTimeUtc();
  done["startedDateTime"] = now.addSecs(-3 * 3600).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toStdString();
  done["finishedDateTime"] = now.addSecs(-2 * 3600).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toStdString();
  done["activeItemIndex"] = 1;
  list.push_back(std::move(done));
  // A whole warehouse's count: 2,000 items over the demo's ingredients.
  static const char* const ingredients[] = {"ing-potato", "ing-beef", "ing-sugar", "ing-milk", "ing-egg", "ing-flour"};
  // Parallel to the ingredients above: the same index gives an ingredient and its unit, so both
  // arrays must keep the same length and order.
  static const char* const units[] = {"mi-kg", "mi-g", "mi-kg", "mi-l", "mi-pcs", "mi-g"};
  Json many = Json::array();
  // Every seventh item has no amount yet. For example i = 7 is ing-beef in mi-g with null, and i =
  // 8 is ing-sugar in mi-kg with 8.
  for (int i = 0; i < 2000; ++i) many.push_back(item(ingredients[i % 6], units[i % 6], i % 7 == 0 ? Json() : Json(i % 50)));
  list.push_back(checklist("demo-inv-full", "Полная инвентаризация склада", "demo-wh-kitchen", "cp-grill", "ingredient",
                           "Ожидает прохождения", std::move(many)));
  return list;
}

// Returns a copy; to change the stored checklists, edit it and pass it to setInventories().
Json inventories() { return inventoryCloud().checklists; }
void setInventories(Json rows) { inventoryCloud().checklists = std::move(rows); }
std::vector<Json> postedUpdates() { return inventoryCloud().posted; }
void setRefusedFlag(const char* flag) { inventoryCloud().refusedFlag = flag ? flag : ""; }
void clearRefusedFlag() { inventoryCloud().refusedFlag.clear(); }

void resetInventories() {
  InventoryCloud& cloud = inventoryCloud();
  cloud.checklists = demoInventories();
  cloud.posted.clear();
  cloud.refusedFlag.clear();
}

}  // namespace inventories

}  // namespace zelmora::standin
