#include "services/catalog/expiry_batches.h"

#include "records/product.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zelmora::catalog {

namespace {

// Calls `shown` with each batch the organization (its id as a JSON key) holds of the recipe's
// items, with a quantity above 0, in list order. The stop list counts these for every product
// it lists, so nothing is allocated unless a batch names another entity.
template <typename Shown>
void forEachShownBatch(const sales::Product& product, const std::string& organizationKey, Shown&& shown) {
  if (organizationKey.empty()) return;
  const Json* perOrganization = product.expiryBatchesPerOrganization.get();
  if (!perOrganization || !perOrganization->is_object()) return;
  const auto list = perOrganization->find(organizationKey);
  if (list == perOrganization->end() || !list->is_array() || list->empty()) return;
  const Json* ingredients = product.ingredients.get();
  if (!ingredients || !ingredients->is_array()) return;
  // An id's text: a string as it is, anything else as JSON.
  const auto idText = [](const Json& id) { return id.is_string() ? id.get_ref<const std::string&>() : id.dump(); };
  const auto sameId = [&idText](const Json& a, const Json& b) {
    if (a.is_string() && b.is_string()) return a.get_ref<const std::string&>() == b.get_ref<const std::string&>();
    return idText(a) == idText(b);
  };
  // The recipe's ingredient ids, read in place.
  const auto recipeId = [](const Json& row) -> const Json* {
    if (!row.is_object()) return nullptr;
    const auto id = row.find("ingredientId");
    return id == row.end() || id->is_null() ? nullptr : &*id;
  };
  if (std::none_of(ingredients->begin(), ingredients->end(), [&](const Json& row) { return recipeId(row); })) return;
  const auto inRecipe = [&](const auto& matches) {
    return std::any_of(ingredients->begin(), ingredients->end(), [&](const Json& row) {
      const Json* r = recipeId(row);
      return r && matches(*r);
    });
  };
  for (const Json& batch : *list) {
    if (!batch.is_object()) continue;
    const auto entity = batch.find("entity");
    const bool ingredient = entity == batch.end() || entity->is_null() ||
                            (entity->is_string() && entity->get_ref<const std::string&>() == "ingredient");
    const auto id = batch.find("ingredientId");
    if (id == batch.end() || id->is_null()) continue;
    bool listed = false;
    if (ingredient) {
      listed = inRecipe([&](const Json& r) { return sameId(r, *id); });
    } else {
      // The batch's "<entity>:<id>" against the recipe's "ingredient:<id>".
      const std::string key = (entity->is_string() ? entity->get_ref<const std::string&>() : std::string()) + ':' + idText(*id);
      listed = inRecipe([&](const Json& r) { return "ingredient:" + idText(r) == key; });
    }
    if (!listed) continue;
    const auto quantity = batch.find("quantity");
    if (quantity == batch.end() || !quantity->is_number() || !(quantity->get<double>() > 0)) continue;
    shown(batch);
  }
}

}  // namespace

std::vector<const Json*> shownExpiryBatches(const sales::Product& product, const std::string& organizationKey) {
  std::vector<const Json*> out;
  forEachShownBatch(product, organizationKey, [&out](const Json& batch) { out.push_back(&batch); });
  return out;
}

int shownExpiryBatchCount(const sales::Product& product, const std::string& organizationKey) {
  int count = 0;
  forEachShownBatch(product, organizationKey, [&count](const Json&) { ++count; });
  return count;
}

}  // namespace zelmora::catalog
