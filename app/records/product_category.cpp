#include "records/product_category.h"

#include "records/record_json.h"

namespace zelmora::sales {

std::shared_ptr<ProductCategory> ProductCategory::fromJson(const Json& json, const std::optional<QString>& id) {
  if (!json.is_object()) json::fail("category", "a map");
  auto c = std::make_shared<ProductCategory>();
  c->id = id;
  c->name = rj::reqText(json, "name");
  c->cloudPrefix = rj::reqText(json, "cloudPrefix");
  c->parentCategoryId = rj::optText(json, "parentCategoryId");
  c->orderInKassa = rj::optNumber(json, "orderInKassa");
  c->discountsAvailable = availableDiscountsFromJson(json, "discountsAvailable");
  c->discountsNotApplicable = rj::flagOrFalse(json, "discountsNotApplicable");
  c->personalDiscountNotApplicable = rj::flagOrFalse(json, "personalDiscountNotApplicable");
  c->hidden = rj::flagOrFalse(json, "hidden");
  c->fiscPrefix = rj::optText(json, "fiscPrefix");
  c->imageLink = rj::optText(json, "imageLink");
  c->constructorType = rj::flagOrFalse(json, "constructorType");
  c->printProductLabels = rj::optFlag(json, "printProductLabels");
  return c;
}

Json ProductCategory::toJson() const {
  rj::ObjectWriter w;
  w.put("_id", rj::text(id));
  w.put("name", u8(name));
  w.put("cloudPrefix", u8(cloudPrefix));
  w.put("parentCategoryId", rj::text(parentCategoryId));
  w.put("orderInKassa", rj::number(orderInKassa));
  w.put("discountsAvailable", discountListToJson(discountsAvailable));
  w.put("discountsNotApplicable", discountsNotApplicable);
  w.put("personalDiscountNotApplicable", personalDiscountNotApplicable);
  w.put("fiscPrefix", rj::text(fiscPrefix));
  w.put("hidden", hidden);
  w.put("constructorType", constructorType);
  w.put("printProductLabels", rj::flag(printProductLabels));
  w.put("imageLink", rj::text(imageLink));
  return w.take();
}

std::shared_ptr<ProductCategory> ProductCategory::makeCopy() const {
  auto c = std::make_shared<ProductCategory>(*this);
  c->discountsAvailable = copyDiscounts(discountsAvailable);
  return c;
}

QString ProductCategory::toString() const {
  return name + u" (id=" + rj::show(id) + u", parentCategoryId: " + rj::show(parentCategoryId) + u", hidden: " +
         rj::show(hidden) + u", orderInKassa: " + rj::show(orderInKassa) + u")";
}

}  // namespace zelmora::sales
