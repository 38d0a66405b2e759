/*
 * Narrows the loaded units to those that fit a stock item, and turns an ingredient into a picker
 * map. The maps built by ingredientItemMap carry the same "type" and "itemId" members that
 * getAvailableMeasurementItemsForItem reads, so its result can be passed straight back in as the
 * item.
 */
#include "services/labels/available_measurement_items.h"

#include "records/measurement_item.h"
#include "services/catalog/ingredient.h"

namespace zelmora::labels {

namespace {

QString textMember(const Json& object, const char* key) {
  const Json* value = object.is_object() ? json::member(object, key) : nullptr;
  return value && value->is_string() ? QString::fromStdString(value->get<std::string>()) : QString();
}

}  // namespace

std::vector<MeasurementItemPtr> getAvailableMeasurementItemsForItem(const MeasurementItemsSource& source,
                                                                    const Json* item) {
  // With no item to narrow by, the whole list comes back, null entries included; the branches
  // below leave nulls out.
  if (!item || !item->is_object()) return source.items;
  std::vector<MeasurementItemPtr> out;
  const QString type = textMember(*item, "type");
  const QString itemId = textMember(*item, "itemId");
  if (type == QLatin1String("ingredient")) {
    auto ingredient = source.ingredientById ? source.ingredientById(itemId) : nullptr;
    if (!ingredient) return out;
    const QString unitId = textMember(ingredient->toJson(), "measurementItemId");
    for (const auto& unit : source.items) {
      // The family of units is found through the root. If the ingredient is kept in g and g has
      // root kg, the result is kg plus the units rooted at kg, g among them, in list order.
      if (!unit || unit->id != unitId || !unit->rootMeasurementItemId) continue;
      const QString root = *unit->rootMeasurementItemId;
      for (const auto& other : source.items) {
        if (other && (other->id == root || other->rootMeasurementItemId == root)) out.push_back(other);
      }
    }
  } else if (type == QLatin1String("preparation")) {
    // The lookup may be unset as well as answer null; both give an empty result.
    if (auto gram = source.unitByName ? source.unitByName(QStringLiteral("гр")) : nullptr) out.push_back(gram);
  } else if (type == QLatin1String("product")) {
    if (auto piece = source.unitByName ? source.unitByName(QStringLiteral("шт")) : nullptr) out.push_back(piece);
  }
  return out;
}

Json ingredientItemMap(const catalog::Ingredient& ingredient) {
  const Json raw = ingredient.toJson();
  // A missing member becomes an explicit null, so the map has the same keys for every ingredient.
  auto member = [&](const char* key) -> Json {
    const Json* value = raw.is_object() ? json::member(raw, key) : nullptr;
    return value ? *value : Json(nullptr);
  };
  Json item = Json::object();
  item["measurementItemId"] = member("measurementItemId");
  item["itemId"] = textOrNull(ingredient.id);
  item["itemName"] = ingredient.name.toStdString();
  item["costsPerOrganization"] = member("costsPerOrganization");
  item["warehouseIdsPerOrganization"] = member("warehouseIdsPerOrganization");
  item["type"] = "ingredient";
  return item;
}

}  // namespace zelmora::labels
