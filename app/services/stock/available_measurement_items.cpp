#include "services/stock/available_measurement_items.h"

#include "records/ingredient.h"
#include "records/measurement_item.h"

namespace zelmora::stock {

namespace {

QString textMember(const Json& object, const char* key) {
  const Json* value = object.is_object() ? json::member(object, key) : nullptr;
  return value && value->is_string() ? QString::fromStdString(value->get<std::string>()) : QString();
}

void addFamilyOf(const std::vector<MeasurementItemPtr>& items, const QString& unitId,
                 std::vector<MeasurementItemPtr>& out) {
  for (const auto& unit : items) {
    if (!unit || unit->id != unitId || !unit->rootMeasurementItemId) continue;
    const QString root = *unit->rootMeasurementItemId;
    for (const auto& other : items) {
      if (other && (other->id == root || other->rootMeasurementItemId == root)) out.push_back(other);
    }
  }
}

}  // namespace

MeasurementItemPtr portionMeasurementItem(double grams) {
  auto unit = std::make_shared<sales::MeasurementItem>();
  unit->id = QStringLiteral("portion");
  unit->name = QStringLiteral("порц.");
  unit->cloudPrefix = QString();
  unit->weightInRoot = sales::Number(grams);
  return unit;
}

std::vector<MeasurementItemPtr> getAvailableMeasurementItemsForItem(const MeasurementItemsSource& source,
                                                                    const Json* item, bool includePortions,
                                                                    std::optional<double> portionWeight) {
  if (!item || !item->is_object()) return source.items;
  std::vector<MeasurementItemPtr> out;
  const QString type = textMember(*item, "type");
  const QString itemId = textMember(*item, "itemId");
  if (type == QLatin1String("ingredient")) {
    auto ingredient = source.ingredientById ? source.ingredientById(itemId) : nullptr;
    if (ingredient) addFamilyOf(source.items, ingredient->measurementItemId, out);
  } else if (type == QLatin1String("preparation")) {
    if (auto gram = source.unitByName ? source.unitByName(QStringLiteral("гр")) : nullptr) out.push_back(gram);
    if (includePortions) {
      const std::optional<double> weight =
          portionWeight ? portionWeight
                        : (source.preparationPortionWeight ? source.preparationPortionWeight(itemId) : std::nullopt);
      if (weight && *weight > 0) out.push_back(portionMeasurementItem(*weight));
    }
  } else if (type == QLatin1String("product")) {
    if (auto piece = source.unitByName ? source.unitByName(QStringLiteral("шт")) : nullptr) out.push_back(piece);
  }
  return out;
}

std::vector<MeasurementItemPtr> getAvailableMeasurementItemsForIngredient(
    const std::vector<MeasurementItemPtr>& items, const catalog::Ingredient* ingredient) {
  if (!ingredient) return items;
  std::vector<MeasurementItemPtr> out;
  addFamilyOf(items, ingredient->measurementItemId, out);
  return out;
}

}  // namespace zelmora::stock
