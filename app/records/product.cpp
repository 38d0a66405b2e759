#include "records/product.h"

#include "records/record_json.h"
#include "utils/pooled_allocator.h"

#include <QSet>

#include <cmath>

namespace zelmora::sales {

ProductFields::ProductFields()
    : availableMap(std::make_shared<Json>(Json::object())),
      quantityAvailableMap(std::make_shared<Json>(Json::object())),
      expiryBatchesPerOrganization(std::make_shared<Json>(Json::object())),
      ingredients(std::make_shared<Json>(Json::array())),
      preparations(std::make_shared<Json>(Json::array())) {}

void Product::setQuantity(const std::optional<Number>& value) {
  if (value && !value->isInteger()) {
    const double d = value->toDouble();
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18) {
      quantity = Number(qint64(d));
      return;
    }
  }
  quantity = value;
}

std::shared_ptr<Product> Product::fromJson(const Json& json, const QString& id) {
  if (!json.is_object()) json::fail("product", "a map");
  auto p = std::make_shared<Product>();
  p->id = id;
  p->name = rj::reqText(json, "name");
  p->article = rj::optText(json, "article");
  p->barcodes = rj::textList(json, "barcodes");
  p->category = rj::optText(json, "category");
  p->categories = rj::textList(json, "categories");
  p->categoryNameForPrinting = rj::optText(json, "categoryNameForPrinting");
  p->cookingPlaces = rj::textList(json, "cookingPlaces");
  p->description = rj::optText(json, "description");
  p->fullDescription = rj::optText(json, "fullDescription");
  if (const Json* v = json::optObject(json, "availableMap")) *p->availableMap = *v;
  p->restrictedQuantity = rj::flagOrFalse(json, "restrictedQuantity");
  if (const Json* v = json::optObject(json, "quantityAvailableMap")) *p->quantityAvailableMap = *v;
  if (const Json* v = json::optObject(json, "expiryBatchesPerOrganization")) *p->expiryBatchesPerOrganization = *v;
  p->price = rj::optNumber(json, "price");
  p->priceWithDiscounts = rj::optNumber(json, "priceWithDiscounts");
  *p->costsPerOrganization = rj::numberMap(json, "costsPerOrganization");
  *p->pricesPerOrganization = rj::numberMap(json, "pricesPerOrganization");
  if (const Json* list = rj::optMapList(json, "kmCodesObjects")) {
    p->kmCodesObjects.reserve(list->size());
    for (const Json& e : *list) p->kmCodesObjects.push_back(CheckedKmCode::fromJson(e));
  }
  p->kmCodes = rj::textList(json, "kmCodes");
  p->ignoreMarkCheckError = rj::exactlyTrue(json, "ignoreMarkCheckError");
  p->imageLink = rj::optText(json, "imageLink");
  p->tags = rj::textList(json, "tags");
  p->kcalTotal = rj::optNumber(json, "kcalTotal");
  p->weight = rj::optNumber(json, "weight");
  if (const Json* k = json::optObject(json, "kcalDetails")) p->kcalDetails = KcalDetails::fromJson(*k);
  if (const Json* list = json::optArray(json, "modifiersAvailable")) {
    p->modifiersAvailable.reserve(list->size());
    for (const Json& e : *list) {
      if (e.is_null()) {
        p->modifiersAvailable.emplace_back(std::nullopt);
      } else {
        p->modifiersAvailable.emplace_back(json::asString(e, "modifiersAvailable"));
      }
    }
  }
  p->discountsAvailable = availableDiscountsFromJson(json, "discountsAvailable");
  p->modifiers = modifiersFromJson(json, "modifiers");
  p->hidden = rj::optFlag(json, "hidden");
  p->preorder = rj::optFlag(json, "preorder");
  p->preorderHours = rj::optNumber(json, "preorderHours");
  p->cannotBeOrderedInDelivery = rj::flagOrFalse(json, "cannotBeOrderedInDelivery");
  p->discountsNotApplicable = rj::flagOrFalse(json, "discountsNotApplicable");
  p->canMakeUpsales = rj::textList(json, "canMakeUpsales");
  p->constructorId = rj::optText(json, "constructorId");
  p->realId = rj::optText(json, "realId");
  p->uniqueIdInCheck = rj::optText(json, "uniqueIdInCheck");
  p->alcohol = rj::flagOrFalse(json, "alcohol");
  p->alcoholLight = rj::flagOrFalse(json, "alcoholLight");
  p->alcoholKran = rj::flagOrFalse(json, "alcoholKran");
  p->organizations = rj::textList(json, "organizations");
  p->roles = rj::textList(json, "roles");
  p->cookingTime = rj::optNumber(json, "cookingTime");
  p->cookingTimeMultiplier = rj::optNumber(json, "cookingTimeMultiplier");
  p->needCheckMark = rj::flagOrFalse(json, "needCheckMark");
  p->checkMarkByGtin = rj::flagOrFalse(json, "checkMarkByGtin");
  p->sellByWeight = rj::flagOrFalse(json, "sellByWeight");
  p->sellByParts = rj::flagOrFalse(json, "sellByParts");
  p->orderInKassa = rj::optNumber(json, "orderInKassa");
  p->fiscPrefix = rj::optText(json, "fiscPrefix");
  if (const Json* v = json::optArray(json, "ingredients")) p->ingredients = std::make_shared<const Json>(*v);
  if (const Json* v = json::optArray(json, "preparations")) p->preparations = std::make_shared<const Json>(*v);
  p->selected = rj::flagOrFalse(json, "selected");
  p->selectedQuantity = rj::optNumber(json, "selectedQuantity").value_or(Number(0));
  if (const Json* d = json::optObject(json, "appliedDiscount")) p->appliedDiscount = Discount::fromJson(*d, rj::optId(*d));
  p->appliedDiscounts = Discount::listFromJson(json::member(json, "appliedDiscounts"));
  p->productComments = rj::optText(json, "productComments");
  p->giftCertificate = rj::exactlyTrue(json, "giftCertificate");
  if (const Json* g = json::member(json, "giftCertificatePurchase"); g && g->is_object()) {
    p->giftCertificatePurchase = GiftCertificatePurchase::fromJson(*g);
  }
  p->recipe = rj::optText(json, "recipe");
  p->recipeComments = rj::optText(json, "recipeComments");
  p->sentToKitchen = rj::flagOrFalse(json, "sentToKitchen");
  p->consumeUntil = rj::optNumber(json, "consumeUntil");
  p->holdingTemperature = rj::optText(json, "holdingTemperature");
  p->businessUnitId = rj::optText(json, "businessUnitId");
  p->servingNumber = rj::optNumber(json, "servingNumber");
  p->tablePersonNumber = rj::optNumber(json, "tablePersonNumber");
  p->fiscalGroupNumber = rj::optNumber(json, "fiscalGroupNumber");
  p->fiscalReturnAmount = rj::optNumber(json, "fiscalReturnAmount");
  p->fiscalReturnQuantity = rj::optNumber(json, "fiscalReturnQuantity");
  p->setQuantity(rj::optNumber(json, "quantity"));
  return p;
}

Json Product::toJson() const {
  rj::ObjectWriter w(72);
  w.put("name", u8(name));
  w.put("_id", u8(id));
  w.put("article", rj::text(article));
  w.put("barcodes", rj::texts(barcodes));
  w.put("category", rj::text(category));
  w.put("categories", rj::texts(categories));
  w.put("categoryNameForPrinting", rj::text(categoryNameForPrinting));
  w.put("cookingPlaces", rj::texts(cookingPlaces));
  w.put("description", rj::text(description));
  w.put("availableMap", rj::value(availableMap));
  w.put("restrictedQuantity", restrictedQuantity);
  w.put("quantityAvailableMap", rj::value(quantityAvailableMap));
  w.put("expiryBatchesPerOrganization", rj::value(expiryBatchesPerOrganization));
  w.put("fullDescription", rj::text(fullDescription));
  w.put("price", rj::number(price));
  w.put("priceWithDiscounts", rj::number(priceWithDiscounts));
  w.put("costsPerOrganization", costsPerOrganization ? rj::numberMapJson(*costsPerOrganization) : Json(nullptr));
  w.put("pricesPerOrganization", pricesPerOrganization ? rj::numberMapJson(*pricesPerOrganization) : Json(nullptr));
  w.put("quantity", rj::number(quantity));
  w.put("kmCodes", rj::texts(kmCodes));
  Json codes = Json::array();
  for (const auto& k : kmCodesObjects) codes.push_back(k->toJson());
  w.put("kmCodesObjects", std::move(codes));
  w.put("ignoreMarkCheckError", ignoreMarkCheckError);
  w.put("imageLink", rj::text(imageLink));
  w.put("tags", rj::texts(tags));
  w.put("weight", rj::number(weight));
  w.put("kcalTotal", rj::number(kcalTotal));
  w.put("kcalDetails", kcalDetails ? kcalDetails->toJson() : Json(nullptr));
  w.put("modifiers", modifierListToJson(modifiers));
  w.put("hidden", rj::flag(hidden));
  Json available = Json::array();
  for (const auto& m : modifiersAvailable) available.push_back(rj::text(m));
  w.put("modifiersAvailable", std::move(available));
  w.put("discountsAvailable", discountListToJson(discountsAvailable));
  w.put("preorder", rj::flag(preorder));
  w.put("preorderHours", rj::number(preorderHours));
  w.put("cannotBeOrderedInDelivery", cannotBeOrderedInDelivery);
  w.put("discountsNotApplicable", discountsNotApplicable);
  w.put("canMakeUpsales", rj::texts(canMakeUpsales));
  w.put("constructorId", rj::text(constructorId));
  w.put("realId", rj::text(realId));
  w.put("uniqueIdInCheck", rj::text(uniqueIdInCheck));
  w.put("alcohol", alcohol);
  w.put("alcoholLight", alcoholLight);
  w.put("alcoholKran", alcoholKran);
  w.put("organizations", rj::texts(organizations));
  w.put("roles", rj::texts(roles));
  w.put("cookingTime", rj::number(cookingTime));
  w.put("cookingTimeMultiplier", rj::number(cookingTimeMultiplier));
  w.put("fiscPrefix", rj::text(fiscPrefix));
  w.put("needCheckMark", needCheckMark);
  w.put("checkMarkByGtin", checkMarkByGtin);
  w.put("sellByWeight", sellByWeight);
  w.put("sellByParts", sellByParts);
  w.put("orderInKassa", rj::number(orderInKassa));
  w.put("selected", selected);
  w.put("selectedQuantity", selectedQuantity.toJson());
  w.put("ingredients", ingredients ? *ingredients : Json::array());
  w.put("preparations", preparations ? *preparations : Json::array());
  w.put("appliedDiscount", appliedDiscount ? appliedDiscount->toJson() : Json(nullptr));
  if (appliedDiscounts) w.put("appliedDiscounts", discountListToJson(*appliedDiscounts));
  w.put("productComments", rj::text(productComments));
  if (giftCertificate) w.put("giftCertificate", true);
  if (giftCertificatePurchase) w.put("giftCertificatePurchase", giftCertificatePurchase->toJson());
  w.put("recipe", rj::text(recipe));
  w.put("recipeComments", rj::text(recipeComments));
  w.put("sentToKitchen", sentToKitchen);
  w.put("consumeUntil", rj::number(consumeUntil));
  w.put("holdingTemperature", rj::text(holdingTemperature));
  w.put("servingNumber", rj::number(servingNumber));
  w.put("tablePersonNumber", rj::number(tablePersonNumber));
  w.put("fiscalGroupNumber", rj::number(fiscalGroupNumber));
  w.put("businessUnitId", rj::text(businessUnitId));
  w.put("fiscalReturnAmount", rj::number(fiscalReturnAmount));
  if (fiscalReturnQuantity) w.put("fiscalReturnQuantity", fiscalReturnQuantity->toJson());
  return w.take();
}

std::shared_ptr<Product> Product::makeCopy() const { return copied(true); }

std::shared_ptr<Product> Product::makeRepricingCopy() const { return copied(false); }

std::shared_ptr<Product> Product::copied(bool ownAvailableDiscounts) const {
  // Pricing copies lines by the hundred: their blocks are reused.
  auto p = std::allocate_shared<Product>(utils::PooledAllocator<Product>{}, ListsLeftOut{}, *this);
  p->modifiers = copyModifiers(modifiers);
  p->discountsAvailable = ownAvailableDiscounts ? copyDiscounts(discountsAvailable) : discountsAvailable;
  if (appliedDiscount) p->appliedDiscount = appliedDiscount->makeCopy();
  if (appliedDiscounts) p->appliedDiscounts = copyDiscounts(*appliedDiscounts);
  if (!p->ingredients) p->ingredients = std::make_shared<const Json>(Json::array());
  if (!p->preparations) p->preparations = std::make_shared<const Json>(Json::array());
  p->setQuantity(quantity);
  return p;
}

namespace {
bool isBlank(const QString& s) {
  for (QChar c : s)
    if (!c.isSpace()) return false;
  return true;
}
}  // namespace

QStringList Product::categoryIds() const {
  // The menu caches call this for every product at each rebuild: a product
  // has few categories, so duplicates are found by a scan, without a set.
  QStringList out;
  for (const QString& c : categories) {
    if (isBlank(c) || out.contains(c)) continue;
    out.push_back(c);
  }
  if (!out.isEmpty()) return out;
  if (category && !isBlank(*category)) return {*category};
  return {};
}

bool Product::hasCompleteMarkingCodes() const {
  if (!alcoholKran && (!needCheckMark || checkMarkByGtin || ignoreMarkCheckError)) return true;
  const double q = quantityValue();
  if (!std::isfinite(q) || q <= 0) return false;
  if (alcoholKran) {
    if (q != std::trunc(q) || double(kmCodesObjects.size()) != q) return false;
    for (const auto& k : kmCodesObjects) {
      if (k->code.isEmpty() || !k->kegId || k->kegId->isEmpty() || !k->kegCis || k->kegCis->isEmpty() ||
          !k->portionMl || *k->portionMl <= 0) {
        return false;
      }
    }
    return true;
  }
  if (double(kmCodesObjects.size()) != q) return false;
  QSet<QString> seen;
  for (const auto& k : kmCodesObjects) {
    if (k->code.trimmed().isEmpty() || seen.contains(k->code)) return false;
    seen.insert(k->code);
  }
  return true;
}

bool Product::isAvailableIn(const QString& organizationId) const {
  if (!availableMap || !availableMap->is_object()) return false;
  auto it = availableMap->find(u8(organizationId));
  return it != availableMap->end() && it->is_boolean() && it->get<bool>();
}

std::optional<double> Product::priceIn(const QString& organizationId) const {
  if (pricesPerOrganization) {
    if (const auto* v = pricesPerOrganization->find(organizationId); v && *v) return (*v)->toDouble();
  }
  if (price) return price->toDouble();
  return std::nullopt;
}

Json Product::toItemMap() const {
  rj::ObjectWriter w;
  w.put("itemId", rj::text(realId));
  w.put("itemName", u8(name));
  w.put("type", "product");
  return w.take();
}

QString Product::toString() const {
  QStringList codes;
  for (const auto& k : kmCodesObjects) codes.push_back(k->toString());
  QStringList groups;
  for (const auto& m : modifiers) groups.push_back(m->toString());
  return name + u" (_id=" + id + u", kmCodesObjects=[" + codes.join(QStringLiteral(", ")) + u"], category=" +
         rj::show(category) + u", categories=" + rj::show(categories) + u", cookingPlaces:" +
         rj::show(cookingPlaces) + u", alcohol: " + rj::show(alcohol) + u", realId=" + rj::show(realId) +
         u", uniqueIdInCheck=" + rj::show(uniqueIdInCheck) + u", quantity=" + rj::show(quantity) +
         u", availableMap=" + rj::show(availableMap) + u", quantityAvailableMap=" + rj::show(quantityAvailableMap) +
         u", price=" + rj::show(price) + u", modifiers=[" + groups.join(QStringLiteral(", ")) + u"] tags=" +
         rj::show(tags) + u", businessUnitId=" + rj::show(businessUnitId) + u")";
}

}  // namespace zelmora::sales
