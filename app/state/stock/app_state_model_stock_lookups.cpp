// The lookups of the stock screens, the warehouse hint of the pickers and the
// units a stock item is counted in.

#include "state/stock/app_state_model_stock.h"

#include "records/ingredient.h"
#include "records/measurement_item.h"
#include "records/preparation.h"
#include "records/product.h"
#include "services/stock/available_measurement_items.h"
#include "services/stock/stock_presentation.h"
#include "records/cloud_information.h"
#include "utils/app_strings.h"
#include "state/app_state_model.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zelmora {

namespace {

// Searches from the back, so among entries with the same id the one loaded last wins: for the ids
// A, B, A the second A is returned. The element type must be a pointer-like type with an `id`,
// since null stands for "not found".
template <typename List, typename Id>
typename List::value_type lastWithId(const List& list, const Id& id) {
  // An unset or empty id must stop here, otherwise it could match a record whose own id is empty.
  if (!id || id->isEmpty()) return nullptr;
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    // The lists may hold null entries, hence the test before the id is read.
    if (*it && (*it)->id == *id) return *it;
  }
  return nullptr;
}

}  // namespace

AppStateStock::WarehousePtr AppStateStock::getWarehouseById(const std::optional<QString>& id) const {
  return lastWithId(_warehouses, id);
}

// Builds a copy and sorts that, leaving the load order of the stored list untouched. Null entries
// are dropped first, which lets the comparator dereference both sides.
stock::WarehouseList AppStateStock::getWarehousesByOrganizationId(const std::optional<QString>& organizationId) const {
  stock::WarehouseList out;
  if (!organizationId || organizationId->isEmpty()) return out;
  for (const auto& w : _warehouses) {
    // Both sides are optionals. The wanted id is known to be set here, so a warehouse without an
    // organization never matches.
    if (w && w->organizationId == organizationId) out.push_back(w);
  }
  // QString's operator< compares UTF-16 code units.
  std::stable_sort(out.begin(), out.end(), [](const WarehousePtr& a, const WarehousePtr& b) { return a->id < b->id; });
  return out;
}

// The "first" warehouse is the one with the lowest id in code-unit order, whatever order the cloud
// sent: of "W9" and "W10" it is "W10", because '1' sorts before '9'.
AppStateStock::WarehousePtr AppStateStock::getWarehouseByOrganizationId(
    const std::optional<QString>& organizationId) const {
  const stock::WarehouseList list = getWarehousesByOrganizationId(organizationId);
  return list.empty() ? nullptr : list.front();
}

AppStateStock::WarehousePtr AppStateStock::getStockWarehouse(const std::optional<QString>& organizationId,
                                                             const std::optional<QString>& warehouseId) const {
  // The check that the warehouse has an organization matters because two unset optionals compare
  // equal; without it a warehouse of no organization would be returned when no organization is
  // asked for. If W2 belongs to O2 and the question is about O1, the answer is O1's first
  // warehouse.
  if (WarehousePtr w = getWarehouseById(warehouseId); w && w->organizationId && w->organizationId == organizationId) {
    return w;
  }
  return getWarehouseByOrganizationId(organizationId);
}

stock::WarehouseList AppStateStock::getWarehousesExceptOne(const std::optional<QString>& warehouseId) const {
  stock::WarehouseList out;
  for (const auto& w : _warehouses) {
    // An unset id excludes nothing. A set one drops all entries that carry it, duplicates
    // included.
    if (w && (!warehouseId || w->id != *warehouseId)) out.push_back(w);
  }
  return out;
}

AppStateStock::CounteragentPtr AppStateStock::getCounteragentById(const std::optional<QString>& id) const {
  return lastWithId(_counteragents, id);
}

stock::CounteragentList AppStateStock::getCounteragentsByType(const QString& type) const {
  stock::CounteragentList out;
  for (const auto& c : _counteragents) {
    // A counteragent without a type is offered under every type, so it appears in several pickers.
    if (c && (!c->type || *c->type == type)) out.push_back(c);
  }
  return out;
}

std::shared_ptr<stock::ShipmentCategory> AppStateStock::getShipmentCategoryById(
    const std::optional<QString>& id) const {
  return lastWithId(_shipmentCategories, id);
}

std::shared_ptr<stock::WriteoffCategory> AppStateStock::getWriteoffCategoryById(
    const std::optional<QString>& id) const {
  return lastWithId(_writeoffCategories, id);
}

// Resolves the warehouse first, then tests whether naming it would tell the user anything. The
// early returns run from the cheap checks to the item lookup.
QString AppStateStock::stockItemWarehouseLabel(const Json& item, const std::optional<QString>& warehouseId,
                                               const std::optional<QString>& organizationId) const {
  if (!warehouseId && !organizationId) return {};
  const WarehousePtr warehouse =
      organizationId ? getStockWarehouse(organizationId, warehouseId) : getWarehouseById(warehouseId);
  if (!warehouse || !warehouse->organizationId) return {};
  // From here on the warehouse's own organization counts, since the parameter may be unset.
  const QString organization = *warehouse->organizationId;
  if (getWarehousesByOrganizationId(organization).size() < 2) return {};
  const std::optional<QString> type = json::lenientText(item, "type");
  const QString itemId = json::lenientText(item, "itemId").value_or(QString());
  // Stays empty for an unknown item and for types other than these two, which ends in no label.
  QStringList kept;
  if (type == u"ingredient") {
    if (const auto ingredient = self().getIngredientById(itemId)) kept = ingredient->warehouseIdsOf(organization);
  } else if (type == u"preparation") {
    const auto preparation = self().getPreparationById(itemId);
    if (preparation && preparation->warehouseIdsPerOrganization) {
      // The map gives null for an organization it has no entry for.
      if (const QStringList* ids = preparation->warehouseIdsPerOrganization->find(organization)) kept = *ids;
    }
  }
  // An item kept in one warehouse, or in none, is unambiguous. With two entries and a resolved
  // warehouse named "Bar" the result is " (Bar)", ready to append to the item's name.
  if (kept.size() <= 1) return {};
  return QStringLiteral(" (") + warehouse->name + u')';
}

std::vector<std::shared_ptr<sales::MeasurementItem>> AppStateStock::getAvailableMeasurementItemsForItem(
    const Json* item, bool includePortions, std::optional<double> portionWeight) const {
  const AppStateModel& s = self();
  // The lambdas hold a reference to the state object, so `source` is meant for this one call and
  // must not be stored.
  const stock::MeasurementItemsSource source{
      s.getMeasurementItems(), [&s](const QString& id) { return s.getIngredientById(id); },
      [&s](const QString& name) { return s.getMeasurementItemByName(name); },
      [&s](const QString& id) -> std::optional<double> {
        const auto preparation = s.getPreparationById(id);
        // An unknown preparation and one without a portion weight both count as "no weight".
        return preparation ? preparation->portionWeight() : std::nullopt;
      }};
  return stock::getAvailableMeasurementItemsForItem(source, item, includePortions, portionWeight);
}

// Needs only the list of units, as the ingredient is already at hand and no lookup by id takes
// place.
std::vector<std::shared_ptr<sales::MeasurementItem>> AppStateStock::getAvailableMeasurementItemsForIngredient(
    const catalog::Ingredient* ingredient) const {
  return stock::getAvailableMeasurementItemsForIngredient(self().getMeasurementItems(), ingredient);
}

std::vector<Json> AppStateStock::getBarcodeItemsFromProductsByOrganizationId(const QString& organizationId) const {
  return stock::barcodeItemsFromProducts(self().products(), organizationId);
}

namespace {

// Collects the units afresh on each call, so a change of the display settings or of the cloud's
// language shows in the next row that is formatted.
stock::LeftoversUnits leftoversUnitsOf(const AppStateModel& s) {
  Json account = Json::object();
  // A failure while reading the cloud's record costs only the language: `account` stays without
  // that key and the units are still built, so the report can be shown.
  try {
    const std::optional<CloudInformation> info = s.getCloudInformation();
    if (info && info->language) account["language"] = u8(*info->language);
  } catch (const std::exception&) {
  }
  return stock::LeftoversUnits{s.getMeasurementItems(),
                               s.getMeasurementItemByName(QStringLiteral("гр")),
                               s.getMeasurementItemByName(QStringLiteral("мл")),
                               ui::AppStrings::cloudMeasurementItemName(QStringLiteral("гр"), &account),
                               s.leftoversMeasurementItemIdForGramm,
                               s.leftoversMeasurementItemIdForMl};
}

}  // namespace

// Uses the same units as warehouseMoveQuantityForDisplay, which keeps an entry and the moves
// listed under it in matching units.
stock::LeftoverEntryDisplay AppStateStock::leftoverEntryForDisplay(const Json& entry, stock::ReportKind kind) const {
  return stock::leftoverEntryForDisplay(entry, kind, leftoversUnitsOf(self()));
}

std::optional<double> AppStateStock::warehouseMoveQuantityForDisplay(const Json& move, const Json& entry) const {
  return stock::warehouseMoveQuantityForDisplay(move, entry, leftoversUnitsOf(self()));
}

QString AppStateStock::getHumanReadableWarehouseMoveType(const std::optional<QString>& type) {
  return stock::warehouseMoveTypeLabel(type);
}

}  // namespace zelmora
