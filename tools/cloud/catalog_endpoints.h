#pragma once
// The catalog of the stand-in cloud: manifests and batches of products,
// modifier groups, preparations and ingredients, the five whole lists, and
// the catalog edits. The demo venue's menu comes from data/catalog_menu.json;
// tests and benchmarks build catalogs of their own (generated products,
// tampered replies).

#include "cloud/cloud_stand_in.h"

#include <functional>
#include <map>
#include <vector>

namespace zelmora::standin {

class CatalogCloud {
 public:
  using Json = nlohmann::ordered_json;

  explicit CatalogCloud(QString cloudPrefix = QStringLiteral("demo"));

  // The demo venue's menu (categories, products with modifier groups,
  // preparations, ingredients, units, cooking places, coupons, discounts).
  static CatalogCloud demo();
  // `count` generated products spread over a few categories (benchmarks).
  void generateProducts(int count, int seed = 1);
  static Json generatedProduct(int index, const QString& cloudPrefix);

  QString cloudPrefix() const { return _prefix; }
  // Items of a kind ("products", ...), each with "_id", "cloudPrefix" and "syncHash".
  std::vector<Json>& items(const QString& kind) { return _items[kind]; }
  void setItems(const QString& kind, std::vector<Json> items) { _items[kind] = std::move(items); }
  // A whole list ("categories", "coupons", "discounts", "measurementItems", "cookingPlaces").
  Json& list(const QString& key) { return _lists[key]; }
  int batchLimit = 200;
  // The list hash the cloud information would name for a kind.
  QString listHash(const QString& kind) const;

  // Hooks that may change an answer before it is sent (tests of bad replies).
  std::function<void(const QString& kind, Json& reply)> tamperManifest;
  std::function<void(const QString& kind, Json& reply)> tamperBatch;

  // Edits received ("/product", "/modifier", "/productBarcodes" bodies).
  std::vector<Json> productEdits;
  std::vector<Json> modifierEdits;
  std::vector<Json> barcodeEdits;
  // Answer of the edits (status 200 and the echoed record by default); an
  // accepted edit of a product's or an option's availability changes the
  // catalog's item (and its hash). POST /standIn/catalogEditStatus sets it.
  int editStatus = 200;
  std::function<void()> onItemsChanged;  // after an accepted edit changed an item
  // Barcodes another venue of the cloud holds: a /productBarcodes set that
  // binds one of them on a visible row is refused with 409
  // {"error": "BARCODE_TAKEN", "barcode"}. The demo venue's is demoTakenBarcode.
  std::vector<std::string> takenBarcodes;
  static constexpr const char* demoTakenBarcode = "4600000009990";

  // Routes every catalog path on the stand-in; the object must outlive it.
  void install(CloudStandIn& cloud);

 private:
  void applyEdit(const std::string& kind, const Json& record);
  HttpAnswer manifest(const QString& kind, const HttpRequest& r);
  HttpAnswer batch(const QString& kind, const QString& singular, const HttpRequest& r);

  QString _prefix;
  std::map<QString, std::vector<Json>> _items;
  std::map<QString, Json> _lists;
};

}  // namespace zelmora::standin
