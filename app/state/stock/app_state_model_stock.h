#pragma once
// Stock master data (warehouses, counteragents, shipment and write-off
// categories, draught taps), their hash-gated loads of the full pass, the
// lookups of the stock screens and the units a stock item is counted in:
// one area of AppStateModel's members. AppStateModel derives from this class;
// members reach the rest of the state object through self().

#include "records/checklist.h"
#include "records/counteragent.h"
#include "records/draft_tap.h"
#include "records/inventory_checklist.h"
#include "records/egais_ttn.h"
#include "records/egais_writeoff.h"
#include "records/realization.h"
#include "records/shipment.h"
#include "records/shipment_category.h"
#include "records/transfer.h"
#include "records/warehouse.h"
#include "records/writeoff_category.h"
#include "services/stock/warehouse_report.h"
#include "services/stock/writeoffs_repository.h"
#include "state/list_load_slot.h"
#include "utils/date_time.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::stock {
class WarehousesRepository;
class CounteragentsRepository;
class ShipmentCategoriesRepository;
class WriteoffCategoriesRepository;
class TransfersRepository;
class RealizationsRepository;
class ShipmentsRepository;
class InventoriesRepository;
}  // namespace zelmora::stock

namespace zelmora::taps {
class TapsRepository;
}  // namespace zelmora::taps

namespace zelmora::sales {
class MeasurementItem;
}

namespace zelmora::egais {
class EgaisRepository;
}

namespace zelmora::catalog {
class Ingredient;
}

namespace zelmora {

class AppStateModel;
class CloudInformation;

class AppStateStock {
 public:
  using WarehousePtr = std::shared_ptr<stock::Warehouse>;
  using CounteragentPtr = std::shared_ptr<stock::Counteragent>;

  // Time limits of the loads: the late answer is dropped, the request runs on.
  static constexpr qint64 warehousesLoadLimitMs = 3000;
  static constexpr qint64 stockListLoadLimitMs = 5000;  // counteragents, both categories, taps

  // ---- The lists (in load order; no notice when they change) ----
  const stock::WarehouseList& warehouses() const { return _warehouses; }
  const stock::CounteragentList& counteragents() const { return _counteragents; }
  const stock::ShipmentCategoryList& shipmentCategories() const { return _shipmentCategories; }
  const stock::WriteoffCategoryList& writeoffCategories() const { return _writeoffCategories; }
  const sales::DraftTapList& taps() const { return _taps; }
  void setWarehouses(stock::WarehouseList list) { _warehouses = std::move(list); }
  void setCounteragents(stock::CounteragentList list) { _counteragents = std::move(list); }
  void setShipmentCategories(stock::ShipmentCategoryList list) { _shipmentCategories = std::move(list); }
  void setWriteoffCategories(stock::WriteoffCategoryList list) { _writeoffCategories = std::move(list); }
  void setTaps(sales::DraftTapList list) { _taps = std::move(list); }

  // ---- Stored hashes (`cloudInformationBox`); none deletes the key; writes wait for the store ----
  std::optional<QString> getWarehousesHash() const;
  std::optional<QString> getCounteragentsHash() const;
  std::optional<QString> getShipmentCategoriesHash() const;
  std::optional<QString> getWriteoffCategoriesHash() const;
  QCoro::Task<void> setWarehousesHash(std::optional<QString> hash);
  QCoro::Task<void> setCounteragentsHash(std::optional<QString> hash);
  QCoro::Task<void> setShipmentCategoriesHash(std::optional<QString> hash);
  QCoro::Task<void> setWriteoffCategoriesHash(std::optional<QString> hash);
  QCoro::Task<void> setTapsHash(std::optional<QString> hash);

  // ---- The loads of the full pass ----
  // The stored copy while its hash equals the cloud's latest one (and, except
  // for counteragents, it is not empty), else the cloud's list within the
  // load's limit. The fetched list is on disk before the hash that vouches for
  // it; a failed write leaves no hash. A failed fetch deletes the hash, keeps
  // the copy and, for "CONNECTION_ERROR", marks the cloud unreachable. A copy
  // that cannot be read counts as empty and is fetched again. An answer that
  // arrives after a sign-out or a change of cloud or token writes nothing.
  QCoro::Task<void> loadWarehouses(CloudInformation info);      // "warehouse job"
  QCoro::Task<void> loadCounteragents(CloudInformation info);   // "counteragents job"
  QCoro::Task<void> loadShipmentCategories(CloudInformation info);  // "shipment categories job"
  QCoro::Task<void> loadWriteoffCategories(CloudInformation info);  // "writeoff categories job"
  // "taps job": the scoped settings cache of the list "taps"; a terminal session
  // asks for its organization's taps, a staff session for every tap of the cloud.
  QCoro::Task<void> loadTaps(CloudInformation info);

  // ---- Lookups (an empty id matches nothing) ----
  WarehousePtr getWarehouseById(const std::optional<QString>& id) const;  // the last match
  // A new list sorted by `_id` in code-unit order.
  stock::WarehouseList getWarehousesByOrganizationId(const std::optional<QString>& organizationId) const;
  WarehousePtr getWarehouseByOrganizationId(const std::optional<QString>& organizationId) const;
  // The warehouse of that id when it belongs to the organization, else the organization's first.
  WarehousePtr getStockWarehouse(const std::optional<QString>& organizationId,
                                 const std::optional<QString>& warehouseId) const;
  // Every loaded warehouse but that one, in load order.
  stock::WarehouseList getWarehousesExceptOne(const std::optional<QString>& warehouseId) const;
  CounteragentPtr getCounteragentById(const std::optional<QString>& id) const;  // the last match
  // Those of the type and those without one, in load order.
  stock::CounteragentList getCounteragentsByType(const QString& type) const;
  std::shared_ptr<stock::ShipmentCategory> getShipmentCategoryById(const std::optional<QString>& id) const;
  std::shared_ptr<stock::WriteoffCategory> getWriteoffCategoryById(const std::optional<QString>& id) const;
  // " (" + the stock warehouse's name + ")" behind a stock item's name in the
  // pickers, when its organization has two warehouses or more and the item is
  // kept in more than one of them; else empty.
  QString stockItemWarehouseLabel(const Json& item, const std::optional<QString>& warehouseId,
                                  const std::optional<QString>& organizationId) const;

  // ---- Units a stock item is counted in ----
  // `item`: a picker map with "type" and "itemId", or null for every unit.
  std::vector<std::shared_ptr<sales::MeasurementItem>> getAvailableMeasurementItemsForItem(
      const Json* item, bool includePortions = false, std::optional<double> portionWeight = std::nullopt) const;
  std::vector<std::shared_ptr<sales::MeasurementItem>> getAvailableMeasurementItemsForIngredient(const catalog::Ingredient* ingredient) const;
  // The barcode binding page's rows of the organization's products.
  std::vector<Json> getBarcodeItemsFromProductsByOrganizationId(const QString& organizationId) const;
  // "Поставка", "Продажа", ... for a move type; empty for any other.
  static QString getHumanReadableWarehouseMoveType(const std::optional<QString>& type);
  // A report entry and a move under it in the device's leftovers display units.
  stock::LeftoverEntryDisplay leftoverEntryForDisplay(const Json& entry, stock::ReportKind kind) const;
  std::optional<double> warehouseMoveQuantityForDisplay(const Json& move, const Json& entry) const;

  // ---- Document list loads, in the shared list-load slot ----
  // Each cancels the pending list load and answers its list, or at once the
  // empty result marked as cancelled once a newer list load starts; its
  // request then runs on and its answer is dropped. The period is the top
  // date bar's. Lists are the cloud's rows as read.
  // Without the "shipments" right: an empty list at once; the slot is not touched.
  // The signed-in member's shipments (every one without a member). A body the
  // cloud sent malformed fails the load (the list shows its failure text).
  QCoro::Task<ListLoad<stock::ShipmentList>> loadShipments();
  // The write-offs and their grouped losses of the organization chosen in
  // the bottom bar (all organizations allowed; none for all).
  QCoro::Task<ListLoad<stock::WriteoffsAnswer>> loadWriteoffs();
  QCoro::Task<ListLoad<Json>> loadProductionList();
  QCoro::Task<ListLoad<Json>> loadRecognitionOperations();
  // The incoming EGAIS waybills of the period (an empty list for any failure).
  QCoro::Task<ListLoad<egais::EgaisTTNList>> loadEgaisTTNs();
  // The EGAIS write-off acts of the period (an empty list for any failure).
  QCoro::Task<ListLoad<egais::EgaisWriteoffList>> loadEgaisWriteoffs();
  QCoro::Task<ListLoad<checklists::ChecklistList>> loadChecklists();
  // The transfers and realizations of the period (an empty list for any failure).
  QCoro::Task<ListLoad<stock::TransferList>> loadTransfers();
  QCoro::Task<ListLoad<stock::RealizationList>> loadRealizations();
  // Every inventory checklist of the cloud (an empty list for any failure).
  QCoro::Task<ListLoad<stock::InventoryChecklistList>> loadInventoryChecklists();
  // Whether the signed-in staff member's role is among the roles of the
  // checklist's cooking place; no access module is consulted.
  bool staffHasAccessToThisInventoryCheklist(const stock::InventoryChecklist& checklist) const;

  // The repository calls of those lists, until their areas are built: each
  // owner's seam; an unset call answers the empty result.
  using PeriodListCall = std::function<QCoro::Task<Json>(QString host, DateTime start, DateTime end)>;
  using ListCall = std::function<QCoro::Task<Json>(QString host)>;
  struct RecognitionSeam {
    ListCall loadRecognitionOperationsByToken;
  };
  struct ProductionSeam {
    PeriodListCall loadProductionListByToken;
  };
  RecognitionSeam& recognitionSeam() { return _recognitionSeam; }
  ProductionSeam& productionSeam() { return _productionSeam; }

  // ---- Status labels (Russian system texts) and colours (ARGB, light or dark) ----
  static QString getTransferHumanStatus(const std::optional<QString>& status);
  static QString getRealizationHumanStatus(const std::optional<QString>& status);
  // Of both kinds: green accepted, red rejected, grey otherwise.
  static std::uint32_t getTransferStatusColor(const std::optional<QString>& status);
  static QString getChecklistHumanStatus(const std::optional<QString>& status);
  static std::uint32_t getChecklistStatusColor(const std::optional<QString>& status, bool dark = false);
  static QString getEgaisTTNHumanStatus(const std::optional<QString>& status);
  static QString getEgaisWriteoffHumanStatus(const std::optional<QString>& status);
  static QString getRecognitionOperationHumanStatus(const std::optional<QString>& status);
  static std::uint32_t getRecognitionOperationStatusColor(const std::optional<QString>& status, bool dark = false);

  stock::WarehousesRepository& warehousesRepository() { return *_warehousesRepository; }
  stock::CounteragentsRepository& counteragentsRepository() { return *_counteragentsRepository; }
  stock::ShipmentCategoriesRepository& shipmentCategoriesRepository() { return *_shipmentCategoriesRepository; }
  stock::WriteoffCategoriesRepository& writeoffCategoriesRepository() { return *_writeoffCategoriesRepository; }
  taps::TapsRepository& tapsRepository() { return *_tapsRepository; }
  stock::TransfersRepository& transfersRepository() { return *_transfersRepository; }
  stock::RealizationsRepository& realizationsRepository() { return *_realizationsRepository; }
  stock::ShipmentsRepository& shipmentsRepository() { return *_shipmentsRepository; }
  stock::InventoriesRepository& inventoriesRepository() { return *_inventoriesRepository; }
  stock::WriteoffsRepository& writeoffsRepository() { return *_writeoffsRepository; }
  egais::EgaisRepository& egaisRepository() { return *_egaisRepository; }

  // Sign-out and a change of cloud: the lists go (their copies go with `dataBox`)
  // and a load still waiting drops its answer.
  void _clearStockOnSignOut();
  void clearStockOnCloudChange() { _clearStockOnSignOut(); }

 protected:
  AppStateStock();
  ~AppStateStock();
  AppStateStock(const AppStateStock&) = delete;
  AppStateStock& operator=(const AppStateStock&) = delete;

  AppStateModel& self();
  const AppStateModel& self() const;

 private:
  // The session a load belongs to: this area's epoch, the stored cloud prefix and token.
  QString _stockSessionKey() const;

  stock::WarehouseList _warehouses;
  stock::CounteragentList _counteragents;
  stock::ShipmentCategoryList _shipmentCategories;
  stock::WriteoffCategoryList _writeoffCategories;
  sales::DraftTapList _taps;
  RecognitionSeam _recognitionSeam;
  ProductionSeam _productionSeam;
  // Raised at sign-out and at a change of cloud.
  quint64 _stockEpoch = 0;
  std::unique_ptr<stock::WarehousesRepository> _warehousesRepository;
  std::unique_ptr<stock::CounteragentsRepository> _counteragentsRepository;
  std::unique_ptr<stock::ShipmentCategoriesRepository> _shipmentCategoriesRepository;
  std::unique_ptr<stock::WriteoffCategoriesRepository> _writeoffCategoriesRepository;
  std::unique_ptr<taps::TapsRepository> _tapsRepository;
  std::unique_ptr<stock::TransfersRepository> _transfersRepository;
  std::unique_ptr<stock::RealizationsRepository> _realizationsRepository;
  std::unique_ptr<stock::ShipmentsRepository> _shipmentsRepository;
  std::unique_ptr<stock::InventoriesRepository> _inventoriesRepository;
  std::unique_ptr<stock::WriteoffsRepository> _writeoffsRepository;
  std::unique_ptr<egais::EgaisRepository> _egaisRepository;
};

}  // namespace zelmora
