/*
 * Indexes a leftovers report by item id and converts its entries and moves into the units chosen
 * for display. Values are read leniently: a missing key or a wrong type counts as no value. A
 * conversion finds the entry's own unit, checks whether it is the gram or millilitre unit, and
 * then divides by the weight of the chosen display unit. The source JSON is never changed.
 */
#include "services/stock/warehouse_report.h"

#include "records/measurement_item.h"

#include <nlohmann/json.hpp>

namespace zelmora::stock {

namespace {

std::optional<QString> textOf(const Json& object, const char* key) {
  const Json* v = object.is_object() ? json::member(object, key) : nullptr;
  return v && v->is_string() ? std::optional<QString>(qs(v->get<std::string>())) : std::nullopt;
}

std::optional<double> numberOf(const Json& object, const char* key) {
  const Json* v = object.is_object() ? json::member(object, key) : nullptr;
  return v && json::isNum(*v) ? std::optional<double>(v->get<double>()) : std::nullopt;
}

// Null units in the list are skipped, and a unit without an id never matches because the wanted id
// is present by then.
MeasurementItemPtr unitById(const std::vector<MeasurementItemPtr>& items, const std::optional<QString>& id) {
  if (!id) return nullptr;
  for (const auto& unit : items) {
    if (unit && unit->id == id) return unit;
  }
  return nullptr;
}

// Both ids must be present. Comparing the optionals directly would make a unit without an id equal
// to an entry without one.
bool isUnit(const MeasurementItemPtr& unit, const std::optional<QString>& id) {
  return unit && unit->id && id && *unit->id == *id;
}

// The display unit of that choice when it is loaded; its weight in the root divides the values.
struct DisplayUnit {
  QString name;
  std::optional<double> weightInRoot;
};
// None means that no unit was chosen or that it is not loaded, and the caller then leaves name and
// values as they are.
std::optional<DisplayUnit> displayUnit(const LeftoversUnits& units, const std::optional<QString>& chosen) {
  if (!chosen) return std::nullopt;
  const MeasurementItemPtr unit = unitById(units.items, chosen);
  if (!unit) return std::nullopt;
  DisplayUnit out{unit->name, std::nullopt};
  // A weight of 0 or below would turn every value into infinity: such a unit only renames.
  if (unit->weightInRoot && unit->weightInRoot->toDouble() > 0) out.weightInRoot = unit->weightInRoot->toDouble();
  return out;
}

}  // namespace

QString warehouseMoveTypeLabel(const std::optional<QString>& type) {
  if (!type) return {};
  static const std::map<QString, QString> labels = {
      {QStringLiteral("shipment"), QStringLiteral("Поставка")},
      {QStringLiteral("move_in"), QStringLiteral("Перемещение")},
      {QStringLiteral("realization_in"), QStringLiteral("Опт. реализация")},
      {QStringLiteral("production"), QStringLiteral("Производство")},
      {QStringLiteral("sale"), QStringLiteral("Продажа")},
      {QStringLiteral("writeoff"), QStringLiteral("Списание")},
      {QStringLiteral("move_out"), QStringLiteral("Перемещение")},
      {QStringLiteral("realization_out"), QStringLiteral("Опт. реализация")},
      {QStringLiteral("production_out"), QStringLiteral("Производство")},
      {QStringLiteral("correction"), QStringLiteral("Инвентаризация")},
  };
  const auto it = labels.find(*type);
  return it == labels.end() ? QString() : it->second;
}

// The index keeps its own copy of the report because the maps hold pointers into it. Copies of the
// index share that same immutable document, so their pointers stay valid as long as one of them
// lives.
WarehouseReportIndex::WarehouseReportIndex(const Json& report) : _report(std::make_shared<const Json>(report)) {
  if (!_report->is_object()) return;
  auto fill = [this](const char* key, std::map<QString, const Json*>& into) {
    const Json* list = json::member(*_report, key);
    if (!list || !list->is_array()) return;
    for (const Json& e : *list) {
      const std::optional<QString> id = textOf(e, "ingredientId");
      // Entries without a text id are left out, as nothing could look them up.
      if (!id) continue;
      into[*id] = &e;
      _any[*id] = &e;
    }
  };
  // The order matters for `_any`: a preparation filled second replaces an ingredient with the same
  // id there, while the two maps by kind keep both.
  fill("ingredients", _ingredients);
  fill("preparations", _preparations);
}

// The pointer leads into the shared report, so it must not outlive the last copy of this index.
const Json* WarehouseReportIndex::entry(ReportKind kind, const QString& itemId) const {
  const auto& map = kind == ReportKind::Ingredients ? _ingredients : _preparations;
  const auto it = map.find(itemId);
  return it == map.end() ? nullptr : it->second;
}

const Json* WarehouseReportIndex::entry(const QString& itemId) const {
  const auto it = _any.find(itemId);
  return it == _any.end() ? nullptr : it->second;
}

double WarehouseReportIndex::latestQuantity(ReportKind kind, const QString& itemId) const {
  const Json* e = entry(kind, itemId);
  return e ? numberOf(*e, "latestQuantity").value_or(0) : 0;
}

double WarehouseReportIndex::latestQuantity(const QString& itemId) const {
  const Json* e = entry(itemId);
  return e ? numberOf(*e, "latestQuantity").value_or(0) : 0;
}

// The name is settled in steps, each overriding the one before: the entry's own unit, grams for a
// preparation, then the chosen display unit. The values change only in the last step.
LeftoverEntryDisplay leftoverEntryForDisplay(const Json& entry, ReportKind kind, const LeftoversUnits& units) {
  LeftoverEntryDisplay out;
  out.previousLeftoverQuantity = numberOf(entry, "previousLeftoverQuantity").value_or(0);
  out.latestQuantity = numberOf(entry, "latestQuantity").value_or(0);
  out.preparationQuantity = numberOf(entry, "preparationQuantity").value_or(0);
  const std::optional<QString> unitId = textOf(entry, "measurementItemId");
  if (const MeasurementItemPtr own = unitById(units.items, unitId)) out.unitName = own->name;
  // Preparations are shown in grams whatever unit their entry names; the cloud's spelling stands
  // in when no gram unit is loaded.
  if (kind == ReportKind::Preparations) out.unitName = units.gramUnit ? units.gramUnit->name : units.cloudGramName;
  auto apply = [&out](const std::optional<DisplayUnit>& unit) {
    if (!unit) return;
    out.unitName = unit->name;
    // With a weight of 1000, a latest quantity of 1500 is shown as 1.5. All three values are
    // divided together so that they stay comparable.
    if (unit->weightInRoot) {
      out.previousLeftoverQuantity /= *unit->weightInRoot;
      out.latestQuantity /= *unit->weightInRoot;
      out.preparationQuantity /= *unit->weightInRoot;
    }
  };
  if (units.gramsDisplayUnitId && (isUnit(units.gramUnit, unitId) || kind == ReportKind::Preparations)) {
    apply(displayUnit(units, units.gramsDisplayUnitId));
  }
  if (units.millilitresDisplayUnitId && isUnit(units.millilitreUnit, unitId)) {
    apply(displayUnit(units, units.millilitresDisplayUnitId));
  }
  return out;
}

std::optional<double> warehouseMoveQuantityForDisplay(const Json& move, const Json& entry, const LeftoversUnits& units) {
  std::optional<double> value;
  // A correction without a numeric `realQuantity` falls through to `quantity` below.
  if (textOf(move, "type") == u"correction") value = numberOf(move, "realQuantity");
  if (!value) value = numberOf(move, "quantity");
  if (!value) return std::nullopt;
  const std::optional<QString> unitId = textOf(entry, "measurementItemId");
  // The lambda dereferences `value`, so it may run only after the return for a missing number.
  // With a weight of 1000, 250 becomes 0.25.
  auto apply = [&value](const std::optional<DisplayUnit>& unit) {
    if (unit && unit->weightInRoot) *value /= *unit->weightInRoot;
  };
  if (units.gramsDisplayUnitId && isUnit(units.gramUnit, unitId)) apply(displayUnit(units, units.gramsDisplayUnitId));
  if (units.millilitresDisplayUnitId && isUnit(units.millilitreUnit, unitId)) {
    apply(displayUnit(units, units.millilitresDisplayUnitId));
  }
  return value;
}

}  // namespace zelmora::stock
