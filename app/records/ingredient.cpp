/*
 * Reads a stock ingredient from a JSON map, writes it back in full and also gives a shorter item
 * form. Costs and warehouses are held per organization, keyed by organization id, and both writers
 * build them through the same helpers, so they look alike in either form. Copies get nutrition
 * values of their own.
 */
#include "records/ingredient.h"

#include "records/record_json.h"

namespace zelmora::catalog {

namespace rj = sales::rj;

std::shared_ptr<Ingredient> Ingredient::fromJson(const Json& json, const std::optional<QString>& id) {
  if (!json.is_object()) json::fail("ingredient", "a map");
  auto out = std::make_shared<Ingredient>();
  // Taken from the caller as it is; an "_id" inside the map is not looked at, and no id is
  // accepted too.
  out->id = id;
  out->name = rj::reqText(json, "name");
  out->category = rj::optValue(json, "category");
  out->barcodes = rj::textList(json, "barcodes");
  out->cloudPrefix = rj::reqText(json, "cloudPrefix");
  out->measurementItemId = rj::reqText(json, "measurementItemId");
  out->costsPerOrganization = rj::numberMap(json, "costsPerOrganization");
  if (const Json* map = json::optObject(json, "warehouseIdsPerOrganization")) {
    sales::OrderedMap<QStringList> warehouses;
    for (auto it = map->begin(); it != map->end(); ++it) {
      // One organization whose value is not a list, null included, fails the whole ingredient.
      // With {"org1": ["w1", "w2"]} the loop stores the ids w1 and w2 under org1.
      if (!it.value().is_array()) json::fail("warehouseIdsPerOrganization", "a map of lists");
      QStringList ids;
      for (const Json& e : it.value()) ids.push_back(json::asString(e, "warehouseIdsPerOrganization"));
      warehouses.set(qs(it.key()), ids);
    }
    out->warehouseIdsPerOrganization = std::move(warehouses);
  }
  out->roles = rj::textList(json, "roles");
  out->holdingTemperature = rj::optText(json, "holdingTemperature");
  out->kcalTotal = rj::optNumber(json, "kcalTotal");
  if (const Json* k = json::optObject(json, "kcalDetails")) out->kcalDetails = sales::KcalDetails::fromJson(*k);
  return out;
}

namespace {
Json warehousesJson(const std::optional<sales::OrderedMap<QStringList>>& warehouses) {
  // An absent map goes out as null, so the key is still present in the result.
  if (!warehouses) return nullptr;
  rj::ObjectWriter m;
  for (const auto& [k, v] : *warehouses) m.put(u8(k), rj::texts(v));
  return m.take();
}
}  // namespace

Json Ingredient::toJson() const {
  rj::ObjectWriter w(12);
  w.put("_id", rj::text(id));
  w.put("name", u8(name));
  w.put("category", rj::value(category));
  w.put("barcodes", rj::texts(barcodes));
  w.put("cloudPrefix", u8(cloudPrefix));
  w.put("measurementItemId", u8(measurementItemId));
  w.put("costsPerOrganization", rj::numberMapJson(costsPerOrganization));
  w.put("warehouseIdsPerOrganization", warehousesJson(warehouseIdsPerOrganization));
  w.put("roles", rj::texts(roles));
  w.put("holdingTemperature", rj::text(holdingTemperature));
  w.put("kcalTotal", rj::number(kcalTotal));
  // The pointer is null when the map read had no details, so it is tested before each use.
  w.put("kcalDetails", kcalDetails ? kcalDetails->toJson() : Json(nullptr));
  return w.take();
}

std::shared_ptr<Ingredient> Ingredient::makeCopy() const {
  auto out = std::make_shared<Ingredient>(*this);
  out->category = rj::copyOf(category);
  // The copy constructor copied only the pointer. Without a new object here, a change to the
  // nutrition values of one ingredient would show in the other.
  if (kcalDetails) out->kcalDetails = kcalDetails->makeCopy();
  return out;
}

// Leaves out category, barcodes, roles and nutrition values. "itemId" is null for an ingredient
// without an id.
Json Ingredient::toItemMap() const {
  rj::ObjectWriter w(6);
  w.put("measurementItemId", u8(measurementItemId));
  w.put("itemId", rj::text(id));
  w.put("itemName", u8(name));
  w.put("costsPerOrganization", rj::numberMapJson(costsPerOrganization));
  w.put("warehouseIdsPerOrganization", warehousesJson(warehouseIdsPerOrganization));
  w.put("type", "ingredient");
  return w.take();
}

QStringList Ingredient::warehouseIdsOf(const QString& organizationId) const {
  if (!warehouseIdsPerOrganization) return {};
  const QStringList* ids = warehouseIdsPerOrganization->find(organizationId);
  // find gives a pointer into the map, null for an unknown organization. The list is returned by
  // value, so the caller's list does not depend on the life of the ingredient. An unknown
  // organization, a missing map and an organization with an empty list all look the same to the
  // caller.
  return ids ? *ids : QStringList();
}

QString Ingredient::toString() const {
  return name + u" (id: " + rj::show(id) + u", name: " + name + u", costsPerOrganization: " +
         qs(jsonText(rj::numberMapJson(costsPerOrganization))) + u", measurementItemId: " + measurementItemId + u')';
}

}  // namespace zelmora::catalog
