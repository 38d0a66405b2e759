#pragma once
// The stock reference lists: warehouses, counteragents, shipment categories
// and write-off categories. Each repository holds a cloud client of its own;
// the whole list comes from one GET, and its copy lives under the list's key
// of `dataBox`.

#include "records/counteragent.h"
#include "records/shipment_category.h"
#include "records/warehouse.h"
#include "records/writeoff_category.h"
#include "services/references/reference_repository.h"

namespace zelmora::stock {

// GET /warehouse ("warehouses"), copy under "warehouses". The same client
// also asks for a warehouse's latest leftovers and an item's moves.
class WarehousesRepository final : public references::ReferenceListRepository<Warehouse> {
 public:
  WarehousesRepository();

  // Only a 200 answer with every row readable gives the list; anything else is "CONNECTION_ERROR".
  QCoro::Task<references::ListAnswer<Warehouse>> loadWarehousesWithToken(QString host) {
    return _loadList(std::move(host), std::nullopt);
  }
  // Finishes when the list is on disk (through the key's write lock).
  QCoro::Task<void> saveWarehousesToLocalStorage(WarehouseList list) { return _saveList(std::move(list)); }
  // Empty without a copy; a row that cannot be read raises.
  WarehouseList loadWarehousesFromLocalStorage() const { return _loadStoredList(); }

  // POST /warehouseLatestReport {"organizationId", "warehouseId" (left out for none)}:
  // the reply's "report" for 200 (which may be null), null for any other status
  // (the client's 599 included), {"error": "CONNECTION_ERROR"} when the call fails
  // or the reply is not a JSON object.
  QCoro::Task<Json> loadLatestWarehouseReport(QString host, QString organizationId,
                                              std::optional<QString> warehouseId);
  // GET /warehouseMovesByIngredientId?ingredientId&organizationId&warehouseId&forDate:
  // the reply's "warehouseMoves" list for 200, else (any failure) an empty list.
  // `forDate` is the report's own value, handed back unchanged.
  QCoro::Task<Json> loadLatestWarehouseMoves(QString host, Json forDate, QString itemId, QString organizationId,
                                             QString warehouseId);
};

// GET /counteragent ("counteragents"), copy under "counteragents".
class CounteragentsRepository final : public references::ReferenceListRepository<Counteragent> {
 public:
  CounteragentsRepository();

  QCoro::Task<references::ListAnswer<Counteragent>> loadCounteragentsWithToken(QString host) {
    return _loadList(std::move(host), std::nullopt);
  }
  QCoro::Task<void> saveCounteragentsToLocalStorage(CounteragentList list) { return _saveList(std::move(list)); }
  CounteragentList loadCounteragentsFromLocalStorage() const { return _loadStoredList(); }
};

// GET /shipmentCategory ("shipmentCategories"), copy under "shipmentCategories".
class ShipmentCategoriesRepository final : public references::ReferenceListRepository<ShipmentCategory> {
 public:
  ShipmentCategoriesRepository();

  QCoro::Task<references::ListAnswer<ShipmentCategory>> loadShipmentCategoriesWithToken(QString host) {
    return _loadList(std::move(host), std::nullopt);
  }
  QCoro::Task<void> saveShipmentCategoriesToLocalStorage(ShipmentCategoryList list) {
    return _saveList(std::move(list));
  }
  ShipmentCategoryList loadShipmentCategoriesFromLocalStorage() const { return _loadStoredList(); }
};

// GET /writeoffCategory ("writeoffCategories"), copy under "writeoffCategories".
class WriteoffCategoriesRepository final : public references::ReferenceListRepository<WriteoffCategory> {
 public:
  WriteoffCategoriesRepository();

  QCoro::Task<references::ListAnswer<WriteoffCategory>> loadWriteoffCategoriesWithToken(QString host) {
    return _loadList(std::move(host), std::nullopt);
  }
  QCoro::Task<void> saveWriteoffCategoriesToLocalStorage(WriteoffCategoryList list) {
    return _saveList(std::move(list));
  }
  WriteoffCategoryList loadWriteoffCategoriesFromLocalStorage() const { return _loadStoredList(); }
};

}  // namespace zelmora::stock
