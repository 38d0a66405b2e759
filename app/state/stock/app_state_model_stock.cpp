// The stock lists' hash-gated loads, their stored hashes and the taps load.

#include "state/stock/app_state_model_stock.h"

#include "records/cloud_information.h"
#include "services/cloud/time_limit.h"
#include "services/egais/egais_repository.h"
#include "services/references/settings_repository.h"
#include "services/references/settings_scope.h"
#include "services/shipments/recognition_operations_repository.h"
#include "services/shipments/shipments_repository.h"
#include "services/stock/inventories_repository.h"
#include "services/stock/production_repository.h"
#include "services/stock/stock_lists_repositories.h"
#include "services/stock/realizations_repository.h"
#include "services/taps/taps_repository.h"
#include "services/stock/transfers_repository.h"
#include "state/app_state_model.h"
#include "state/hashed_list_store.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>

namespace zelmora {

namespace {

constexpr auto warehousesHashKey = "warehousesHash";
constexpr auto counteragentsHashKey = "counteragentsHash";
constexpr auto shipmentCategoriesHashKey = "shipmentCategoriesHash";
constexpr auto writeoffCategoriesHashKey = "writeoffCategoriesHash";
constexpr auto tapsHashKey = "tapsHash";

// The fetch's answer within `ms`; a late or failed fetch is a connection error.
template <typename T>
QCoro::Task<references::ListAnswer<T>> listWithin(QCoro::Task<references::ListAnswer<T>> fetch, qint64 ms) {
  std::optional<references::ListAnswer<T>> answer;
  try {
    QCoro::Task<std::optional<references::ListAnswer<T>>> limited = cloud::withinLimit(std::move(fetch), ms);
    answer = co_await std::move(limited);
  } catch (...) {
    answer.reset();
  }
  if (!answer) co_return references::ListAnswer<T>::failed();
  co_return std::move(*answer);
}

// The production documents of a period as their JSON forms, read through the repository.
QCoro::Task<Json> productionRows(std::shared_ptr<stock::ProductionRepository> repository, QString host, DateTime start,
                                 DateTime end) {
  QCoro::Task<stock::ProductionList> loading = repository->loadProductionListByToken(std::move(host), end, start);
  const stock::ProductionList list = co_await std::move(loading);
  Json rows = Json::array();
  for (const auto& production : list) rows.push_back(production->toJson());
  co_return rows;
}

}  // namespace

AppStateStock::AppStateStock()
    : _warehousesRepository(std::make_unique<stock::WarehousesRepository>()),
      _counteragentsRepository(std::make_unique<stock::CounteragentsRepository>()),
      _shipmentCategoriesRepository(std::make_unique<stock::ShipmentCategoriesRepository>()),
      _writeoffCategoriesRepository(std::make_unique<stock::WriteoffCategoriesRepository>()),
      _tapsRepository(std::make_unique<taps::TapsRepository>()),
      _transfersRepository(std::make_unique<stock::TransfersRepository>()),
      _realizationsRepository(std::make_unique<stock::RealizationsRepository>()),
      _shipmentsRepository(std::make_unique<stock::ShipmentsRepository>()),
      _inventoriesRepository(std::make_unique<stock::InventoriesRepository>()),
      _writeoffsRepository(std::make_unique<stock::WriteoffsRepository>()),
      _egaisRepository(std::make_unique<egais::EgaisRepository>()) {
  _productionSeam.loadProductionListByToken = [repository = std::make_shared<stock::ProductionRepository>()](
                                                  QString host, DateTime start, DateTime end) {
    return productionRows(repository, std::move(host), start, end);
  };
  // The list loads' own recognition client, for the whole run.
  auto recognition = std::make_shared<stock::RecognitionOperationsRepository>();
  _recognitionSeam.loadRecognitionOperationsByToken = [recognition](QString host) {
    return recognition->loadRecognitionOperationRowsByToken(std::move(host));
  };
}
AppStateStock::~AppStateStock() = default;

AppStateModel& AppStateStock::self() { return static_cast<AppStateModel&>(*this); }
const AppStateModel& AppStateStock::self() const { return static_cast<const AppStateModel&>(*this); }

std::optional<QString> AppStateStock::getWarehousesHash() const { return readListHash(warehousesHashKey); }
std::optional<QString> AppStateStock::getCounteragentsHash() const { return readListHash(counteragentsHashKey); }
std::optional<QString> AppStateStock::getShipmentCategoriesHash() const {
  return readListHash(shipmentCategoriesHashKey);
}
std::optional<QString> AppStateStock::getWriteoffCategoriesHash() const {
  return readListHash(writeoffCategoriesHashKey);
}
QCoro::Task<void> AppStateStock::setWarehousesHash(std::optional<QString> hash) {
  return writeListHash(warehousesHashKey, std::move(hash));
}
QCoro::Task<void> AppStateStock::setCounteragentsHash(std::optional<QString> hash) {
  return writeListHash(counteragentsHashKey, std::move(hash));
}
QCoro::Task<void> AppStateStock::setShipmentCategoriesHash(std::optional<QString> hash) {
  return writeListHash(shipmentCategoriesHashKey, std::move(hash));
}
QCoro::Task<void> AppStateStock::setWriteoffCategoriesHash(std::optional<QString> hash) {
  return writeListHash(writeoffCategoriesHashKey, std::move(hash));
}
QCoro::Task<void> AppStateStock::setTapsHash(std::optional<QString> hash) {
  return writeListHash(tapsHashKey, std::move(hash));
}

QString AppStateStock::_stockSessionKey() const {
  const std::optional<references::SettingsScope> scope = references::SettingsScope::current();
  QString key = QString::number(_stockEpoch);
  if (scope) key += u'|' + scope->cloudPrefix + u'|' + scope->tokenDigest;
  return key;
}

namespace {

// What one gated load does with its repository, by record type.
template <typename T>
struct StockListCalls {
  std::function<std::vector<std::shared_ptr<T>>()> loadStored;
  std::function<QCoro::Task<references::ListAnswer<T>>(QString host)> fetch;
  std::function<QCoro::Task<void>(std::vector<std::shared_ptr<T>>)> save;
};

}  // namespace

namespace {

// The one body of the four gated loads.
template <typename T>
QCoro::Task<void> runGatedStockList(AppStateModel& state, QString job, QString what, std::optional<QString> latest,
                                    bool emptyCopyIsFetched, qint64 limitMs,
                                    std::function<std::optional<QString>()> storedHash,
                                    std::function<QCoro::Task<void>(std::optional<QString>)> setHash,
                                    StockListCalls<T> calls, std::function<QString()> sessionKey,
                                    std::function<void(std::vector<std::shared_ptr<T>>)> apply) {
  AppStateModel::Guard guard(state);
  state._startLoadingOperation(job);
  std::exception_ptr error;
  try {
    const QString session = sessionKey();
    // Still the session the load started in (no sign-out, no other cloud or token).
    auto current = [&guard, &sessionKey, &session] { return guard && sessionKey() == session; };
    std::vector<std::shared_ptr<T>> chosen;
    bool unreadable = false;
    try {
      chosen = calls.loadStored();
    } catch (...) {
      // A copy that cannot be read would fail every pass for good: fetched again instead.
      debugLog(QStringLiteral("Could not read the stored ") + what + QStringLiteral(": ") +
               errorText(std::current_exception()));
      chosen.clear();
      unreadable = true;
    }
    const bool fetch = unreadable || storedHash() != latest || (emptyCopyIsFetched && chosen.empty());
    bool land = true;
    if (fetch) {
      QCoro::Task<references::ListAnswer<T>> fetching = listWithin(calls.fetch(state.getCloudApiUrl()), limitMs);
      references::ListAnswer<T> answer = co_await std::move(fetching);
      if (!guard) co_return;
      land = current();
      if (land && answer.error) {
        QCoro::Task<void> forgetting = setHash(std::nullopt);
        co_await std::move(forgetting);
        if (!guard) co_return;
        if (*answer.error == u"CONNECTION_ERROR") state.setCloudConnectionAlive(false);
        land = current();
      } else if (land) {
        // The list is on disk before the hash that vouches for it; a failed
        // write leaves no hash, so the next pass asks again.
        bool saved = true;
        try {
          QCoro::Task<void> saving = calls.save(answer.items);
          co_await std::move(saving);
        } catch (...) {
          if (!guard) co_return;
          debugLog(QStringLiteral("Could not save the ") + what + QStringLiteral(": ") +
                   errorText(std::current_exception()));
          saved = false;
        }
        if (!guard) co_return;
        if (current()) {
          QCoro::Task<void> vouching = setHash(saved ? latest : std::nullopt);
          co_await std::move(vouching);
          if (!guard) co_return;
        }
        land = current();
        chosen = std::move(answer.items);
      }
    }
    if (land) apply(std::move(chosen));
  } catch (...) {
    error = std::current_exception();
  }
  if (!guard) co_return;
  state._endLoadingOperation(job);
  if (error) std::rethrow_exception(error);
}

}  // namespace

QCoro::Task<void> AppStateStock::loadWarehouses(CloudInformation info) {
  stock::WarehousesRepository* repository = _warehousesRepository.get();
  StockListCalls<stock::Warehouse> calls{
      [repository] { return repository->loadWarehousesFromLocalStorage(); },
      [repository](QString host) { return repository->loadWarehousesWithToken(std::move(host)); },
      [repository](stock::WarehouseList list) { return repository->saveWarehousesToLocalStorage(std::move(list)); }};
  return runGatedStockList<stock::Warehouse>(
      self(), QStringLiteral("warehouse job"), QStringLiteral("warehouses"), info.latestWarehousesHash, true,
      warehousesLoadLimitMs, [this] { return getWarehousesHash(); },
      [this](std::optional<QString> hash) { return setWarehousesHash(std::move(hash)); }, std::move(calls),
      [this] { return _stockSessionKey(); }, [this](stock::WarehouseList list) { _warehouses = std::move(list); });
}

QCoro::Task<void> AppStateStock::loadCounteragents(CloudInformation info) {
  stock::CounteragentsRepository* repository = _counteragentsRepository.get();
  StockListCalls<stock::Counteragent> calls{
      [repository] { return repository->loadCounteragentsFromLocalStorage(); },
      [repository](QString host) { return repository->loadCounteragentsWithToken(std::move(host)); },
      [repository](stock::CounteragentList list) {
        return repository->saveCounteragentsToLocalStorage(std::move(list));
      }};
  // An empty copy alone does not ask the cloud: many venues have no counteragents.
  return runGatedStockList<stock::Counteragent>(
      self(), QStringLiteral("counteragents job"), QStringLiteral("counteragents"), info.latestCounteragentsHash,
      false, stockListLoadLimitMs, [this] { return getCounteragentsHash(); },
      [this](std::optional<QString> hash) { return setCounteragentsHash(std::move(hash)); }, std::move(calls),
      [this] { return _stockSessionKey(); },
      [this](stock::CounteragentList list) { _counteragents = std::move(list); });
}

QCoro::Task<void> AppStateStock::loadShipmentCategories(CloudInformation info) {
  stock::ShipmentCategoriesRepository* repository = _shipmentCategoriesRepository.get();
  StockListCalls<stock::ShipmentCategory> calls{
      [repository] { return repository->loadShipmentCategoriesFromLocalStorage(); },
      [repository](QString host) { return repository->loadShipmentCategoriesWithToken(std::move(host)); },
      [repository](stock::ShipmentCategoryList list) {
        return repository->saveShipmentCategoriesToLocalStorage(std::move(list));
      }};
  return runGatedStockList<stock::ShipmentCategory>(
      self(), QStringLiteral("shipment categories job"), QStringLiteral("shipment categories"),
      info.latestShipmentCategoriesHash, true, stockListLoadLimitMs, [this] { return getShipmentCategoriesHash(); },
      [this](std::optional<QString> hash) { return setShipmentCategoriesHash(std::move(hash)); }, std::move(calls),
      [this] { return _stockSessionKey(); },
      [this](stock::ShipmentCategoryList list) { _shipmentCategories = std::move(list); });
}

QCoro::Task<void> AppStateStock::loadWriteoffCategories(CloudInformation info) {
  stock::WriteoffCategoriesRepository* repository = _writeoffCategoriesRepository.get();
  StockListCalls<stock::WriteoffCategory> calls{
      [repository] { return repository->loadWriteoffCategoriesFromLocalStorage(); },
      [repository](QString host) { return repository->loadWriteoffCategoriesWithToken(std::move(host)); },
      [repository](stock::WriteoffCategoryList list) {
        return repository->saveWriteoffCategoriesToLocalStorage(std::move(list));
      }};
  return runGatedStockList<stock::WriteoffCategory>(
      self(), QStringLiteral("writeoff categories job"), QStringLiteral("write-off categories"),
      info.latestWriteoffCategoriesHash, true, stockListLoadLimitMs, [this] { return getWriteoffCategoriesHash(); },
      [this](std::optional<QString> hash) { return setWriteoffCategoriesHash(std::move(hash)); }, std::move(calls),
      [this] { return _stockSessionKey(); },
      [this](stock::WriteoffCategoryList list) { _writeoffCategories = std::move(list); });
}

namespace {

// The taps within the limit as the settings cache takes them; a failed or
// late fetch raises, which the cache counts as a failure.
QCoro::Task<Json> fetchTapsWithin(taps::TapsRepository* repository, QString host,
                                  std::optional<QString> organizationId, qint64 ms) {
  QCoro::Task<sales::DraftTapList> loading = repository->loadTaps(std::move(host), std::move(organizationId));
  QCoro::Task<std::optional<sales::DraftTapList>> limited = cloud::withinLimit(std::move(loading), ms);
  const std::optional<sales::DraftTapList> taps = co_await std::move(limited);
  if (!taps) throw taps::TapsRequestError("CONNECTION_ERROR");
  Json rows = Json::array();
  for (const auto& tap : *taps) rows.push_back(tap->toJson());
  co_return Json{{"statusCode", 200}, {"taps", std::move(rows)}};
}

}  // namespace

QCoro::Task<void> AppStateStock::loadTaps(CloudInformation info) {
  static const QString job = QStringLiteral("taps job");
  AppStateModel& s = self();
  AppStateModel::Guard guard(s);
  s._startLoadingOperation(job);
  std::exception_ptr error;
  try {
    // A staff session has no terminal organization and loads every tap of the cloud.
    const std::optional<QString> organizationId =
        s.getTerminalToken() ? s.getTerminalOrganization() : std::optional<QString>();
    taps::TapsRepository* repository = _tapsRepository.get();
    const QString host = s.getCloudApiUrl();
    references::ScopedList list = references::scopedList<sales::DraftTap>(
        QStringLiteral("taps"), &sales::DraftTap::fromJson, [this]() -> const sales::DraftTapList& { return _taps; },
        [this](sales::DraftTapList taps) { _taps = std::move(taps); });
    QCoro::Task<void> refresh = s.settingsRepository().refresh(
        std::move(list), info.latestTapsHash,
        [repository, host, organizationId] {
          return fetchTapsWithin(repository, host, organizationId, stockListLoadLimitMs);
        },
        false, [this](std::optional<QString> hash) { return setTapsHash(std::move(hash)); },
        [&s, guard] {
          if (guard) s.setCloudConnectionAlive(false);
        },
        [&s] { return s.catalogGeneration(); });
    co_await std::move(refresh);
  } catch (...) {
    error = std::current_exception();
  }
  if (!guard) co_return;
  s._endLoadingOperation(job);
  if (error) std::rethrow_exception(error);
}

void AppStateStock::_clearStockOnSignOut() {
  ++_stockEpoch;
  _warehouses.clear();
  _counteragents.clear();
  _shipmentCategories.clear();
  _writeoffCategories.clear();
  _taps.clear();
}

}  // namespace zelmora
