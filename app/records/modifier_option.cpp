/*
 * Converts a modifier option between JSON and an object, and answers per organization whether it
 * is available and what it adds to the price. fromJson writes through the maps that construction
 * has already made, so it relies on their being non-null, while the two lookups test the pointers
 * first because the fields are public. Each key that fromJson reads is written by toJson under the
 * same name, so the two change together.
 */
#include "records/modifier_option.h"

#include "records/record_json.h"

namespace zelmora::sales {

// Starts as an empty JSON object rather than a null pointer, because fromJson assigns through this
// pointer.
ModifierOption::ModifierOption() : availableMap(std::make_shared<Json>(Json::object())) {}

std::shared_ptr<ModifierOption> ModifierOption::fromJson(const Json& json) {
  if (!json.is_object()) json::fail("option", "a map");
  auto o = std::make_shared<ModifierOption>();
  o->name = rj::reqText(json, "name");
  o->addPrice = rj::optNumber(json, "addPrice");
  o->addPriceWithDiscounts = rj::optNumber(json, "addPriceWithDiscounts");
  o->yandexEatsPrice = rj::optNumber(json, "yandexEatsPrice");
  o->appliedQuantity = rj::optNumber(json, "appliedQuantity");
  // Into the values the constructor made: no second allocation per option.
  if (const Json* v = json::optObject(json, "availableMap")) *o->availableMap = *v;
  *o->costsPerOrganization = rj::numberMap(json, "costsPerOrganization");
  *o->addPricesPerOrganization = rj::numberMap(json, "addPricesPerOrganization");
  o->kcalTotal = rj::optNumber(json, "kcalTotal");
  o->kcalDetails = rj::optValue(json, "kcalDetails");
  o->minAllowed = rj::optNumber(json, "minAllowed");
  o->maxAllowed = rj::optNumber(json, "maxAllowed");
  o->autoApplyInside = rj::optFlag(json, "autoApplyInside");
  o->autoApplyTakeaway = rj::optFlag(json, "autoApplyTakeaway");
  o->autoApplyDelivery = rj::optFlag(json, "autoApplyDelivery");
  o->ingredients = rj::optList(json, "ingredients");
  o->preparations = rj::optList(json, "preparations");
  o->products = rj::optList(json, "products");
  o->printProductLabels = rj::optFlag(json, "printProductLabels");
  o->autoApplyQuantity = rj::optNumber(json, "autoApplyQuantity");
  return o;
}

Json ModifierOption::toJson() const {
  // 20 is the number of put calls below; a new key raises it.
  rj::ObjectWriter w(20);
  w.put("name", u8(name));
  w.put("addPrice", rj::number(addPrice));
  w.put("addPriceWithDiscounts", rj::number(addPriceWithDiscounts));
  w.put("yandexEatsPrice", rj::number(yandexEatsPrice));
  w.put("appliedQuantity", rj::number(appliedQuantity));
  w.put("availableMap", rj::value(availableMap));
  w.put("costsPerOrganization", costsPerOrganization ? rj::numberMapJson(*costsPerOrganization) : Json(nullptr));
  w.put("addPricesPerOrganization",
        addPricesPerOrganization ? rj::numberMapJson(*addPricesPerOrganization) : Json(nullptr));
  w.put("kcalTotal", rj::number(kcalTotal));
  w.put("kcalDetails", rj::value(kcalDetails));
  w.put("minAllowed", rj::number(minAllowed));
  w.put("maxAllowed", rj::number(maxAllowed));
  w.put("autoApplyInside", rj::flag(autoApplyInside));
  w.put("autoApplyTakeaway", rj::flag(autoApplyTakeaway));
  w.put("autoApplyDelivery", rj::flag(autoApplyDelivery));
  w.put("ingredients", rj::value(ingredients));
  w.put("preparations", rj::value(preparations));
  w.put("products", rj::value(products));
  w.put("printProductLabels", rj::flag(printProductLabels));
  w.put("autoApplyQuantity", rj::number(autoApplyQuantity));
  return w.take();
}

bool ModifierOption::isAvailableIn(const QString& organizationId) const {
  if (!availableMap || !availableMap->is_object()) return false;
  auto it = availableMap->find(u8(organizationId));
  // The boolean test must precede get<bool>, which throws on another JSON type. For {"a": true,
  // "b": 1}, a gives true, while b and an unlisted id give false.
  return it != availableMap->end() && it->is_boolean() && it->get<bool>();
}

double ModifierOption::addPriceIn(const QString& organizationId) const {
  if (addPricesPerOrganization) {
    // An entry can exist without a number, so both the pointer and the optional are tested. With
    // addPrice 50 and the entries a: 30, b: 0 and c: none, a gives 30, b gives 0, and c gives 50,
    // as does an unlisted id.
    if (const auto* v = addPricesPerOrganization->find(organizationId); v && *v) return (*v)->toDouble();
  }
  return addPrice ? addPrice->toDouble() : 0.0;
}

QString ModifierOption::toString() const {
  return name + u" (appliedQuantity: " + rj::show(appliedQuantity) + u", availableMap: " + rj::show(availableMap) +
         u", kcalTotal: " + rj::show(kcalTotal) + u", kcalDetails: " + rj::show(kcalDetails) + u")";
}

}  // namespace zelmora::sales
