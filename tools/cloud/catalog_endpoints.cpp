/*
 * Serves a menu catalogue over HTTP from memory, loaded from a data file or generated. Items with
 * a sync hash go out in two steps: a manifest lists ids and hashes, then a batch request fetches
 * chosen ids up to a limit. The smaller lists are sent whole. Posted availability edits change the
 * stored items, rehash them and fire a callback that republishes the list hashes in the cloud
 * information, so hashes must be computed after the data they cover is final. The handlers work on
 * one shared catalogue object, which has to outlive the routes.
 */
#include "cloud/catalog_endpoints.h"

#include "cloud/demo_venue.h"
#include "cloud/display_endpoints.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace zelmora::standin {

namespace {

using Json = CatalogCloud::Json;

// The plural is the key into `_items` and the reply field; the singular builds the routes and id
// fields, so "product" gives /productManifest, /productBatch, `productIds`, `missingProductIds`
// and `remainingProductIds`.
const char* const kKinds[][2] = {
    {"products", "product"}, {"modifiers", "modifier"}, {"preparations", "preparation"}, {"ingredients", "ingredient"}};

QString capitalized(const QString& s) { return s.left(1).toUpper() + s.mid(1); }

// The item's own `syncHash` is left out before hashing, so rehashing an unchanged item gives the
// same value. The result is the first 16 hex digits of the SHA-1 of the JSON text.
std::string hashOf(const Json& item) {
  Json copy = item;
  copy.erase("syncHash");
  const QByteArray bytes = QByteArray::fromStdString(copy.dump());
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16).toStdString();
}

// The data folder beside this source file: __FILE__ may be relative to the
// build folder, so it is tried against the places a program runs from.
QString dataFile(const char* name) {
  const QString relative = QFileInfo(QStringLiteral(__FILE__)).path() + u"/data/" + QString::fromLatin1(name);
  QStringList candidates;
  const QString source = qEnvironmentVariable("ZELMORA_SOURCE_DIR");
  // An explicitly set source folder is tried before all other places, since the first existing
  // candidate wins.
  if (!source.isEmpty()) candidates << source + u"/tools/cloud/data/" + QString::fromLatin1(name);
  if (QFileInfo(relative).isAbsolute()) candidates << relative;
  const QString build = qEnvironmentVariable("ZELMORA_BUILD_DIR");
  if (!build.isEmpty()) candidates << build + u'/' + relative;
  const QString app = QCoreApplication::applicationDirPath();
  candidates << relative << app + u'/' + relative << app + u"/../" + relative << app + u"/../../" + relative;
  for (const QString& c : candidates)
    if (QFileInfo::exists(c)) return c;
  // With no candidate found the caller still gets a path; opening it fails and readData turns that
  // into an empty object.
  return relative;
}

// The menu's batches name their expiry as hours from now ("expiresInHours"),
// so that a started stand-in shows every colour of the expiry lines.
void datedExpiryBatches(Json& product) {
  auto perOrganization = product.find("expiryBatchesPerOrganization");
  if (perOrganization == product.end() || !perOrganization->is_object()) return;
  const QDateTime now = QDateTime::currentDateTimeUtc();
  for (auto& [organization, batches] : perOrganization->items()) {
    if (!batches.is_array()) continue;
    for (Json& batch : batches) {
      const auto hours = batch.find("expiresInHours");
      if (hours == batch.end() || !hours->is_number()) continue;
      // Hours may be fractional or negative: 1.5 becomes 5400 seconds from now, and -2 gives a
      // batch that expired two hours ago.
      const QDateTime at = now.addSecs(qint64(hours->get<double>() * 3600));
      // The erase invalidates the iterator `hours`, so the time has to be computed before it.
      batch.erase("expiresInHours");
      batch["expiresAt"] = at.toString(Qt::ISODateWithMs).toStdString();
    }
  }
}

Json readData(const char* name) {
  QFile f(dataFile(name));
  if (!f.open(QIODevice::ReadOnly)) return Json::object();
  // Malformed text gives a discarded value instead of an exception; like any non-object, it makes
  // demo() return an empty catalogue.
  return Json::parse(f.readAll().toStdString(), nullptr, false);
}

// The icon links of the data files name the demo media origin: served by this stand-in instead.
Json servedHere(Json rows, const QString& origin) {
  const std::string from = display::demoMediaOrigin;
  for (Json& row : rows) {
    if (!row.is_object() || !row.contains("iconLink") || !row["iconLink"].is_string()) continue;
    const std::string link = row["iconLink"].get<std::string>();
    if (link.rfind(from, 0) == 0) row["iconLink"] = origin.toStdString() + link.substr(from.size());
  }
  return rows;
}

}  // namespace

// Every kind and list gets an entry here, even if empty. demo() fills only the lists whose keys
// already exist, so a list missing here would never be loaded.
CatalogCloud::CatalogCloud(QString cloudPrefix) : _prefix(std::move(cloudPrefix)) {
  for (const auto& kind : kKinds) _items[QString::fromLatin1(kind[0])];
  for (const char* key : {"categories", "coupons", "discounts", "measurementItems", "cookingPlaces"})
    _lists[QString::fromLatin1(key)] = Json::array();
}

CatalogCloud CatalogCloud::demo() {
  CatalogCloud c(QString::fromLatin1(demo::cloudPrefix));
  const Json menu = readData("catalog_menu.json");
  if (!menu.is_object()) return c;
  const std::string p = c._prefix.toStdString();
  for (const auto& kind : kKinds) {
    auto it = menu.find(kind[0]);
    if (it == menu.end()) continue;
    for (Json item : *it) {
      datedExpiryBatches(item);
      item["cloudPrefix"] = p;
      // Hashed last, so that the expiry times and the prefix are covered. As those times count
      // from now, a product with such batches can have another hash after each start.
      item["syncHash"] = hashOf(item);
      c._items[QString::fromLatin1(kind[0])].push_back(std::move(item));
    }
  }
  // These rows carry no hash of their own; listHash covers such a list as a whole.
  for (auto& [key, list] : c._lists) {
    auto it = menu.find(key.toStdString());
    if (it == menu.end()) continue;
    for (Json item : *it) {
      item["cloudPrefix"] = p;
      list.push_back(std::move(item));
    }
  }
  return c;
}

// Builds a product from its index alone, so the same index and prefix give the same record. The
// index must not be negative, as it selects from `words` by remainder.
Json CatalogCloud::generatedProduct(int index, const QString& cloudPrefix) {
  static const char* const words[] = {"Борщ", "Суп", "Салат", "Паста", "Пицца", "Стейк", "Рулет", "Пирог",
                                      "Чай",  "Кофе", "Сок",  "Лимонад", "Торт", "Блин", "Вок", "Бургер"};
  const std::string n = std::to_string(index);
  Json p = Json::object();
  p["_id"] = "p" + n;
  p["cloudPrefix"] = cloudPrefix.toStdString();
  p["name"] = std::string(words[index % 16]) + " " + n;
  p["realId"] = "p" + n;
  // Pads the index to 11 digits after "46", 13 in all: index 42 gives 4600000000042. The min keeps
  // the unsigned subtraction from wrapping for longer numbers.
  p["barcodes"] = Json::array({"46" + std::string(11 - std::min<size_t>(11, n.size()), '0') + n});
  // Twelve categories are used in turn, matching the cat0 to cat11 that generateProducts creates.
  p["categories"] = Json::array({"cat" + std::to_string(index % 12)});
  p["cookingPlaces"] = Json::array({"cp1"});
  // Prices run from 100 to 590 and repeat every 50 products: index 57 gives 100 + 7 * 10 = 170.
  p["price"] = 100 + (index % 50) * 10;
  p["availableMap"] = Json{{"org1", true}};
  p["organizations"] = Json::array({"org1"});
  p["roles"] = Json::array({"role-cashier", "role-waiter"});
  p["orderInKassa"] = index % 97;
  p["weight"] = 250;
  p["kcalTotal"] = 320.5;
  p["kcalDetails"] = Json{{"carbs", 30}, {"protein", 12.5}, {"fat", 9}};
  p["ingredients"] = Json::array({Json{{"ingredientId", "ing1"}, {"nettoQuantity", 120}}});
  return p;
}

void CatalogCloud::generateProducts(int count, int seed) {
  auto& products = _items[QStringLiteral("products")];
  products.clear();
  products.reserve(size_t(count));
  for (int i = 0; i < count; ++i) {
    Json p = generatedProduct(i, _prefix);
    // The hash is made from the seed and index, not the content: seed 2 and index 5 give "g2-5".
    // Generating again with another seed therefore makes every product look changed while its data
    // stays the same.
    p["syncHash"] = "g" + std::to_string(seed) + "-" + std::to_string(i);
    products.push_back(std::move(p));
  }
  Json categories = Json::array();
  for (int i = 0; i < 12; ++i)
    categories.push_back(Json{{"_id", "cat" + std::to_string(i)}, {"name", "Категория " + std::to_string(i)},
                              {"cloudPrefix", _prefix.toStdString()}, {"orderInKassa", i}});
  _lists[QStringLiteral("categories")] = std::move(categories);
}

// For an item kind the stored item hashes are fed in one after another, so an added, removed,
// changed or moved item alters the result. Other lists are hashed as JSON text. An unknown kind
// gives the hash of no data, the same as an empty item kind.
QString CatalogCloud::listHash(const QString& kind) const {
  QCryptographicHash h(QCryptographicHash::Sha1);
  auto it = _items.find(kind);
  if (it != _items.end()) {
    for (const Json& item : it->second) h.addData(QByteArray::fromStdString(item.value("syncHash", std::string())));
  } else if (auto l = _lists.find(kind); l != _lists.end()) {
    h.addData(QByteArray::fromStdString(l->second.dump()));
  }
  return QString::fromLatin1(h.result().toHex().left(16));
}

HttpAnswer CatalogCloud::manifest(const QString& kind, const HttpRequest& r) {
  const QString prefix = r.query.queryItemValue(QStringLiteral("targetCloudPrefix"));
  // A request for another cloud prefix, or without one, is refused before any catalogue data is
  // read.
  if (prefix != _prefix) return jsonAnswer(Json{{"error", "WRONG_CLOUD"}}, 403);
  Json entries = Json::array();
  for (const Json& item : _items[kind]) entries.push_back(Json{{"_id", item["_id"]}, {"syncHash", item["syncHash"]}});
  Json reply{{"statusCode", 200},
             {"protocolVersion", 1},
             {"cloudPrefix", _prefix.toStdString()},
             {kind.toStdString(), entries},
             {"complete", true},
             {"count", entries.size()},
             {"batchLimit", batchLimit}};
  // Runs on the finished reply, just before it is turned into the answer.
  if (tamperManifest) tamperManifest(kind, reply);
  return jsonAnswer(reply);
}

HttpAnswer CatalogCloud::batch(const QString& kind, const QString& singular, const HttpRequest& r) {
  const QString prefix = r.query.queryItemValue(QStringLiteral("targetCloudPrefix"));
  if (prefix != _prefix) return jsonAnswer(Json{{"error", "WRONG_CLOUD"}}, 403);
  const Json body = Json::parse(r.body.toStdString(), nullptr, false);
  const std::string idsKey = QString(singular + u"Ids").toStdString();
  if (!body.is_object() || !body.contains(idsKey) || !body[idsKey].is_array())
    return jsonAnswer(Json{{"error", "BAD_REQUEST"}}, 400);
  // The pointers refer into the stored vector, which must not change while the reply is being
  // built.
  std::map<std::string, const Json*> byId;
  for (const Json& item : _items[kind]) byId[item["_id"].get<std::string>()] = &item;
  Json delivered = Json::array(), missing = Json::array(), remaining = Json::array();
  // Each string id lands in exactly one of the three arrays, in request order, and unknown ids do
  // not use up the limit. With a limit of 2 and ids a, b, x, c, where x is unknown, a and b are
  // delivered, x is missing and c remains for another request. An id asked for twice counts twice.
  for (const Json& id : body[idsKey]) {
    if (!id.is_string()) continue;
    auto it = byId.find(id.get<std::string>());
    if (it == byId.end()) {
      missing.push_back(id);
    } else if (int(delivered.size()) < batchLimit) {
      delivered.push_back(*it->second);
    } else {
      remaining.push_back(id);
    }
  }
  Json reply{{"statusCode", 200},
             {"protocolVersion", 1},
             {"cloudPrefix", _prefix.toStdString()},
             {kind.toStdString(), delivered},
             {QString(u"missing" + capitalized(singular) + u"Ids").toStdString(), missing},
             {QString(u"remaining" + capitalized(singular) + u"Ids").toStdString(), remaining}};
  if (tamperBatch) tamperBatch(kind, reply);
  return jsonAnswer(reply);
}

// The handlers keep `this`, and those of the plain lists also a reference to `cloud`, so neither
// may be moved or destroyed while the routes are in use.
void CatalogCloud::install(CloudStandIn& cloud) {
  for (const auto& kind : kKinds) {
    const QString plural = QString::fromLatin1(kind[0]);
    const QString singular = QString::fromLatin1(kind[1]);
    cloud.route("GET", u"/" + singular + u"Manifest", [this, plural](const HttpRequest& r) { return manifest(plural, r); });
    cloud.route("POST", u"/" + singular + u"Batch",
                [this, plural, singular](const HttpRequest& r) { return batch(plural, singular, r); });
  }
  const std::pair<const char*, const char*> lists[] = {{"/category", "categories"},
                                                       {"/coupon", "coupons"},
                                                       {"/discount", "discounts"},
                                                       {"/measurementItem", "measurementItems"},
                                                       {"/cookingPlace", "cookingPlaces"}};
  for (const auto& [path, key] : lists) {
    const QString k = QString::fromLatin1(key);
    cloud.route("GET", QString::fromLatin1(path), [this, k, &cloud](const HttpRequest&) {
      // The origin is read for each request, so the links follow its current value, not the one at
      // installation.
      return jsonAnswer(Json{{"statusCode", 200}, {k.toStdString(), servedHere(_lists[k], cloud.origin())}});
    });
  }
  // Makes the handler for one edit route. The inner lambda copies the sink pointer and the key, so
  // it stays usable after `edit` itself goes out of scope.
  auto edit = [this](std::vector<Json>* sink, const char* echoKey) {
    return [this, sink, echoKey](const HttpRequest& r) {
      const Json body = Json::parse(r.body.toStdString(), nullptr, false);
      // Stored before the status check, so refused edits are recorded too.
      sink->push_back(body);
      if (editStatus != 200) return jsonAnswer(Json{{"error", "REFUSED"}}, editStatus);
      if (!body.is_object()) return jsonAnswer(Json{{"error", "BAD_REQUEST"}}, 400);
      if (std::string(echoKey) == "barcodes") {
        const Json rows = body.value("barcodes", Json::array());
        for (const Json& row : rows) {
          if (!row.is_object() || !row.contains("barcode") || !row["barcode"].is_string()) continue;
          // Hidden rows skip the check, so a taken barcode can still be posted as hidden.
          if (row.contains("hidden") && row["hidden"] == true) continue;
          const std::string barcode = row["barcode"].get<std::string>();
          // The first taken barcode refuses the whole request and is named in the answer.
          if (std::find(takenBarcodes.begin(), takenBarcodes.end(), barcode) != takenBarcodes.end())
            return jsonAnswer(Json{{"error", "BARCODE_TAKEN"}, {"barcode", barcode}}, 409);
        }
        // Barcodes are only checked and echoed as a bare array; the stored products stay as they
        // are.
        return jsonAnswer(rows);
      }
      // The reply echoes the posted record, not the stored item, and reports success even if
      // applyEdit found nothing to change.
      applyEdit(echoKey, body.value(echoKey, Json()));
      return jsonAnswer(Json{{"result", "success"}, {echoKey, body.value(echoKey, Json())}});
    };
  };
  cloud.route("POST", QStringLiteral("/product"), edit(&productEdits, "product"));
  cloud.route("POST", QStringLiteral("/modifier"), edit(&modifierEdits, "modifier"));
  cloud.route("POST", QStringLiteral("/productBarcodes"), edit(&barcodeEdits, "barcodes"));
  // How the next edits answer: {"status": 500} refuses them, 200 accepts them again.
  cloud.route("POST", QStringLiteral("/standIn/catalogEditStatus"), [this](const HttpRequest& r) {
    const Json body = Json::parse(r.body.toStdString(), nullptr, false);
    if (!body.is_object() || !body.contains("status") || !body["status"].is_number_integer())
      return jsonAnswer(Json{{"error", "BAD_REQUEST"}}, 400);
    // Applies to all three edit routes until set again; any value but 200 becomes their HTTP
    // status.
    editStatus = body["status"].get<int>();
    return jsonAnswer(Json{{"result", "success"}});
  });
  // The edits received so far, in order ({"product": [...], "modifier": [...]}).
  cloud.route("GET", QStringLiteral("/standIn/catalogEdits"), [this](const HttpRequest&) {
    Json products = Json::array();
    for (const Json& e : productEdits) products.push_back(e);
    Json modifiers = Json::array();
    for (const Json& e : modifierEdits) modifiers.push_back(e);
    return jsonAnswer(Json{{"product", products}, {"modifier", modifiers}});
  });
}

// Takes over only availability from the posted record, into the first item with the same `_id`;
// other posted fields are ignored. An unknown id changes nothing and fires no callback.
void CatalogCloud::applyEdit(const std::string& kind, const Json& record) {
  if (!record.is_object()) return;
  const bool product = kind == "product";
  if (!product && kind != "modifier") return;
  auto& items = _items[product ? QStringLiteral("products") : QStringLiteral("modifiers")];
  const std::string id = record.value("_id", std::string());
  for (Json& item : items) {
    if (item.value("_id", std::string()) != id) continue;
    // The availability is what an edit of the stop list changes.
    if (product && record.contains("availableMap")) item["availableMap"] = record["availableMap"];
    if (!product && record.contains("options") && item.contains("options") && item["options"].is_array()) {
      // Options are paired by name, not position: posting only "L" with a new `availableMap`
      // leaves the other options alone. If a name is posted twice, the later entry wins.
      for (Json& option : item["options"]) {
        for (const Json& posted : record["options"]) {
          if (posted.is_object() && posted.value("name", Json()) == option.value("name", Json()) &&
              posted.contains("availableMap"))
            option["availableMap"] = posted["availableMap"];
        }
      }
    }
    // Must come after the changes and before the callback, which reads the new hash through
    // listHash.
    item["syncHash"] = hashOf(item);
    if (onItemsChanged) onItemsChanged();
    return;
  }
}

namespace {

void installCatalogEndpoints(CloudStandIn& mobileApi, CloudStandIn&) {
  // Static because the routes keep a pointer to the object and the callback uses it without a
  // capture. A later installation reuses the same catalogue, with the edits made so far.
  static std::unique_ptr<CatalogCloud> demo;
  if (!demo) {
    demo = std::make_unique<CatalogCloud>(CatalogCloud::demo());
    demo->takenBarcodes = {CatalogCloud::demoTakenBarcode};
  }
  // A large generated menu instead of the demo's products (benchmarks).
  bool ok = false;
  const int generated = qEnvironmentVariableIntValue("ZELMORA_STANDIN_GENERATED_PRODUCTS", &ok);
  // Replaces products and categories, so it has to run before the hashes are published below.
  if (ok && generated > 0) demo->generateProducts(generated);
  demo->install(mobileApi);
  // The demo terminal's cloud information names the menu's current hashes.
  demo->onItemsChanged = [] {
    // Only these two are refreshed, as applyEdit changes no other kind.
    demo::setCloudInformationField("latestProductsHash", demo->listHash(QStringLiteral("products")).toStdString());
    demo::setCloudInformationField("latestModifiersHash", demo->listHash(QStringLiteral("modifiers")).toStdString());
  };
  const std::pair<const char*, const char*> hashFields[] = {
      {"products", "latestProductsHash"},         {"modifiers", "latestModifiersHash"},
      {"preparations", "latestPreparationsHash"}, {"ingredients", "latestIngredientsHash"},
      {"categories", "latestCategoriesHash"},     {"coupons", "latestCouponsHash"},
      {"discounts", "latestDiscountsHash"},       {"measurementItems", "latestMeasurementItemsHash"},
      {"cookingPlaces", "latestCookingPlacesHash"}};
  // Publishes the starting hash of all nine kinds; the callback runs only after an edit.
  for (const auto& [kind, field] : hashFields)
    demo::setCloudInformationField(field, demo->listHash(QString::fromLatin1(kind)).toStdString());
}

const EndpointRegistration catalogRegistration("catalog", &installCatalogEndpoints);

}  // namespace

}  // namespace zelmora::standin
