/*
 * Turns the map of a semi-finished product into a record and back, and derives two figures from
 * one batch: the cost per unit of output weight and the weight of a portion. Recipe rows are
 * carried as unparsed JSON behind shared pointers. A plain copy of the record therefore shares
 * them, and makeCopy is the way to get one whose rows can be changed separately.
 */
#include "records/preparation.h"

#include "records/record_json.h"

namespace zelmora::sales {

Preparation::Preparation()
    : ingredients(std::make_shared<Json>(Json::array())), preparations(std::make_shared<Json>(Json::array())) {}

std::shared_ptr<Preparation> Preparation::fromJson(const Json& json, const std::optional<QString>& id) {
  if (!json.is_object()) json::fail("preparation", "a map");
  auto p = std::make_shared<Preparation>();
  p->id = id;
  p->cloudPrefix = rj::reqText(json, "cloudPrefix");
  p->name = rj::reqText(json, "name");
  p->outputWeight = rj::reqNumber(json, "outputWeight");
  p->outputPortions = rj::optNumber(json, "outputPortions");
  p->kcalTotal = rj::optNumber(json, "kcalTotal");
  if (const Json* k = json::optObject(json, "kcalDetails")) p->kcalDetails = KcalDetails::fromJson(*k);
  p->ingredients = rj::listOrEmpty(json, "ingredients");
  p->preparations = rj::listOrEmpty(json, "preparations");
  p->costsPerOrganization = rj::numberMap(json, "costsPerOrganization");
  // Without this map the optional stays unset and toJson writes null again. When it is present,
  // each organization must have a list of texts; one wrong value fails the whole read.
  if (const Json* map = json::optObject(json, "warehouseIdsPerOrganization")) {
    OrderedMap<QStringList> warehouses;
    for (auto it = map->begin(); it != map->end(); ++it) {
      if (!it.value().is_array()) json::fail("warehouseIdsPerOrganization", "a map of lists");
      QStringList ids;
      for (const Json& e : it.value()) ids.push_back(json::asString(e, "warehouseIdsPerOrganization"));
      warehouses.set(qs(it.key()), ids);
    }
    // Stored only after the whole map has been read.
    p->warehouseIdsPerOrganization = std::move(warehouses);
  }
  p->consumeUntil = rj::optNumber(json, "consumeUntil");
  p->holdingTemperature = rj::optText(json, "holdingTemperature");
  return p;
}

Json Preparation::toJson() const {
  rj::ObjectWriter w;
  w.put("_id", rj::text(id));
  w.put("cloudPrefix", u8(cloudPrefix));
  w.put("name", u8(name));
  w.put("outputWeight", outputWeight.toJson());
  w.put("outputPortions", rj::number(outputPortions));
  w.put("costsPerOrganization", rj::numberMapJson(costsPerOrganization));
  if (warehouseIdsPerOrganization) {
    rj::ObjectWriter m;
    for (const auto& [k, v] : *warehouseIdsPerOrganization) m.put(u8(k), rj::texts(v));
    w.put("warehouseIdsPerOrganization", m.take());
  } else {
    w.put("warehouseIdsPerOrganization", nullptr);
  }
  // The field is public, so a pointer that was set to null is still written as an empty list.
  w.put("ingredients", ingredients ? *ingredients : Json::array());
  w.put("preparations", preparations ? *preparations : Json::array());
  w.put("kcalTotal", rj::number(kcalTotal));
  w.put("kcalDetails", kcalDetails ? kcalDetails->toJson() : Json(nullptr));
  w.put("consumeUntil", rj::number(consumeUntil));
  w.put("holdingTemperature", rj::text(holdingTemperature));
  return w.take();
}

// The member-wise copy takes over the pointers, so the recipe lists and the calorie details are
// then replaced by copies of their own. The remaining fields shown in the class are values and
// need no further step.
std::shared_ptr<Preparation> Preparation::makeCopy() const {
  auto p = std::make_shared<Preparation>(*this);
  p->ingredients = std::make_shared<Json>(ingredients ? *ingredients : Json::array());
  p->preparations = std::make_shared<Json>(preparations ? *preparations : Json::array());
  if (kcalDetails) p->kcalDetails = kcalDetails->makeCopy();
  return p;
}

Json Preparation::toItemMap() const {
  // Without a positive output weight there is no cost per unit of weight:
  // every organization gets 0 instead of a division by zero or a negative weight.
  const double weight = outputWeight.toDouble();
  rj::ObjectWriter costs;
  for (const auto& [org, cost] : costsPerOrganization) {
    // A batch that costs 300 and weighs 1500 gives 0.2 per unit. An organization whose cost is
    // null gets 0 as well and keeps its key in the result.
    if (cost && weight > 0) {
      costs.put(u8(org), Json(cost->toDouble() / weight));
    } else {
      costs.put(u8(org), Json(0));
    }
  }
  rj::ObjectWriter w;
  w.put("itemId", rj::text(id));
  w.put("itemName", u8(name));
  w.put("costsPerOrganization", costs.take());
  w.put("type", "preparation");
  return w.take();
}

// A batch of 1500 with 6 portions gives 250. Missing, zero or negative portions, or a weight not
// above 0, give no value, so callers must handle the empty case.
std::optional<double> Preparation::portionWeight() const {
  const double weight = outputWeight.toDouble();
  if (outputPortions && outputPortions->toDouble() > 0 && weight > 0) return weight / outputPortions->toDouble();
  return std::nullopt;
}

QString Preparation::toString() const {
  return name + u" (id: " + rj::show(id) + u", name: " + name + u", outputWeight: " + outputWeight.toString() + u")";
}

}  // namespace zelmora::sales
