#include "state/app_state_model_sync.h"

#include "state/app_state_model.h"
#include "records/check.h"
#include "records/cloud_information.h"
#include "services/bank/bank_operation_sync_service.h"
#include "services/bank/sber_cancellation_service.h"
#include "services/bank/trellion_payment_recovery.h"
#include "services/catalog/catalog_repository.h"
#include "services/cloud/cloud_info_repository.h"
#include "services/cloud/time_limit.h"
#include "services/references/settings_scope.h"
#include "services/store/store.h"
#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"
#include "utils/memory_allocator.h"

#include <nlohmann/json.hpp>

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

namespace zelmora {

namespace {

constexpr qint64 smallPeriodUs = 2'500'000;
constexpr qint64 mediumPeriodUs = 7'000'000;
constexpr qint64 fullPeriodUs = 15'000'000;
const QString totalSyncJob = QStringLiteral("total_sync");
constexpr qint64 ordersPollLimitMs = 10'000;

// The online-order poll as a task with a value, for the pass's time limit.
QCoro::Task<bool> waitForOrdersPoll(QCoro::Task<void> poll) {
  co_await std::move(poll);
  co_return true;
}

// The sign-in scope of a pass as text: equal texts are the same session, two
// absent scopes are equal.
std::optional<QString> scopeText() {
  const std::optional<references::SettingsScope> scope = references::SettingsScope::current();
  if (!scope) return std::nullopt;
  return scope->key();
}

std::optional<QString> scopeCloudPrefix() {
  const std::optional<references::SettingsScope> scope = references::SettingsScope::current();
  if (!scope) return std::nullopt;
  return scope->cloudPrefix;
}

qint64 elapsedMs(qint64 sinceUs) { return (appClock().nowUs() - sinceUs) / 1000; }

void logStep(const char* what, qint64 sinceUs) {
  debugLog(QString::fromLatin1(what) + QStringLiteral(" (took ") + QString::number(elapsedMs(sinceUs)) +
           QStringLiteral("ms)"));
}


// Awaits one loader of a group that runs side by side; a loader's failure
// is logged and goes no further.
QCoro::Task<void> loaderOfGroup(QCoro::Task<void> loader, QString failureLine) {
  try {
    co_await std::move(loader);
  } catch (...) {
    debugLog(failureLine + errorText(std::current_exception()));
  }
}

// Waits for every task of a group started side by side.
QCoro::Task<void> awaitAll(std::vector<QCoro::Task<void>> tasks) {
  for (QCoro::Task<void>& task : tasks) co_await std::move(task);
}

bool customerDisplayMode(const AppStateModel& s) {
  try {
    return s.terminalDisplayModeEnabled();
  } catch (const std::exception&) {
    return false;  // a stored non-flag is not display mode
  }
}

}  // namespace

AppStateModel& AppStateSync::self() { return static_cast<AppStateModel&>(*this); }
const AppStateModel& AppStateSync::self() const { return static_cast<const AppStateModel&>(*this); }

QCoro::Task<void> AppStateSync::synchronizeNewData(QObject* player, QString kind) {
  const AppStateModel& s = self();
  if (!s.getStaffToken() && !s.getTerminalToken()) {
    _syncTickRunning = false;
    co_return;
  }
  if (_syncTickRunning) co_return;
  _syncTickRunning = true;
  AppStateModel::Guard guard(self());
  std::exception_ptr error;
  try {
    QCoro::Task<void> tick = _tick(player, std::move(kind));
    co_await std::move(tick);
  } catch (...) {
    error = std::current_exception();
  }
  if (guard) _syncTickRunning = false;
  if (error) std::rethrow_exception(error);
}

QCoro::Task<void> AppStateSync::_tick(QObject* player, QString kind) {
  AppStateModel& s = self();
  AppStateModel::Guard guard(s);
  const QPointer<QObject> playerRef(player);  // the screen may go while the tick waits
  const bool terminalSession = kind == QLatin1String("terminal");

  // The scoped lists (devices, organizations, business units) from the store.
  s._restoreScopedReferenceLists();

  DateTime now = appClock().now();
  const bool customerDisplay = customerDisplayMode(s);
  if (customerDisplay) {
    QCoro::Task<void> fetch = s._syncActiveCheck();
    co_await std::move(fetch);
    if (!guard) co_return;
  }
  if (!customerDisplay && now > _nextSmallSyncAt) {
    _nextSmallSyncAt = now.addMicroseconds(smallPeriodUs);
    if (terminalSession) {
      // The resumptions start at every due time, also within the hold-back
      // after a check edit; each guards itself against a second run.
      QCoro::Task<void> relayPayments = s.trellionPaymentRecovery().resumePending();
      s.resumeGiftPaymentCancellations();
      QCoro::Task<void> cancellations = bank::SberCancellationService::shared().resume(s.devices());
      QCoro::Task<void> upload = bank::BankOperationSyncService::shared().sync(s.getCloudApiUrl(), s.devices());
      if (s.canWeSyncDataWithoutGlitch()) {
        QCoro::Task<void> small = _smallSync();
        co_await std::move(small);
        if (!guard) co_return;
      }
    }
  }
  if (!customerDisplay && now > _nextMediumSyncAt) {
    _nextMediumSyncAt = now.addMicroseconds(mediumPeriodUs);
    if (terminalSession && s.canWeSyncDataWithoutGlitch()) {
      QCoro::Task<void> medium = _mediumSync();
      co_await std::move(medium);
      if (!guard) co_return;
    }
  }
  if (_notifyAfterTick) {
    _notifyAfterTick = false;
    s.notify();
  }
  if (_fullSyncRunning) co_return;
  now = appClock().now();
  if (!(now < _nextFullSyncAt)) {
    _nextFullSyncAt = now.addMicroseconds(fullPeriodUs);
    QCoro::Task<void> full = _fullSync(playerRef.data(), kind);
    co_await std::move(full);
    co_return;
  }
  QCoro::Task<void> completion = _completePendingCatalogs();
  co_await std::move(completion);
}

QCoro::Task<void> AppStateSync::_completePendingCatalogs() {
  AppStateModel& s = self();
  if (!s.catalogRepository().hasPending() || !s.canWeSyncDataWithoutGlitch() || s.pendingOperationsExist()) {
    co_return;
  }
  ++_passCounts.catalogCompletion;
  try {
    const std::optional<CloudInformation> info = s.getCloudInformation();
    const catalog::CatalogRepository& catalogs = s.catalogRepository();
    const QString failure = QStringLiteral("catalogs sync failed: ");
    std::vector<QCoro::Task<void>> loaders;
    if (catalogs.isPending(QStringLiteral("products"))) loaders.push_back(loaderOfGroup(s.loadProducts(info), failure));
    if (catalogs.isPending(QStringLiteral("modifiers"))) {
      loaders.push_back(loaderOfGroup(s.loadModifiers(info), failure));
    }
    if (catalogs.isPending(QStringLiteral("ingredients"))) {
      loaders.push_back(loaderOfGroup(s.loadIngredients(info), failure));
    }
    if (catalogs.isPending(QStringLiteral("preparations"))) {
      loaders.push_back(loaderOfGroup(s.loadPreparations(info), failure));
    }
    QCoro::Task<void> all = awaitAll(std::move(loaders));
    co_await std::move(all);
  } catch (...) {
    debugLog(QStringLiteral("catalogs sync failed: ") + errorText(std::current_exception()));
  }
}

QCoro::Task<void> AppStateSync::_smallSync() {
  if (_smallSyncRunning) co_return;
  _smallSyncRunning = true;
  AppStateModel::Guard guard(self());
  ++_passCounts.small;
  AppStateModel& s = self();
  // Started, not waited for: a run guards itself against a second one.
  s.completePendingOperations();
  if (s.canWeSyncDataWithoutGlitch() && !s.pendingOperationsExist()) {
    s.setBoxConnectionAlive(true);
    _notifyAfterTick = true;
    // No local opening, closing or transaction waits for delivery now, so
    // the relay box's shifts and then their transactions may be applied.
    // Neither step fails.
    try {
      {
        QCoro::Task<void> shifts = s.checkCurrentShiftsTrellionStateAndPerformChanges();
        co_await std::move(shifts);
      }
      if (!guard) co_return;
      QCoro::Task<void> transactions = s.loadTransactionsFromTrellion();
      co_await std::move(transactions);
    } catch (...) {
      debugLog(QStringLiteral("Could not reconcile shifts with the relay box: ") + errorText(std::current_exception()));
    }
    if (!guard) co_return;
  }
  _smallSyncRunning = false;
}

QCoro::Task<void> AppStateSync::_mediumSync() {
  if (_mediumSyncRunning) co_return;
  _mediumSyncRunning = true;
  AppStateModel::Guard guard(self());
  ++_passCounts.medium;
  AppStateModel& s = self();
  // Beside the rest of the pass, not waited for; it guards itself against a second run.
  loaderOfGroup(s.refreshShiftNumbers(), QStringLiteral("Could not refresh shift numbers: "));
  // Today's reservations first; their failure does not hold back the relay-box pull.
  {
    QCoro::Task<void> reservations =
        loaderOfGroup(s.loadTableReservations(), QStringLiteral("Could not load today's reservations: "));
    co_await std::move(reservations);
  }
  if (!guard) co_return;
  std::exception_ptr error;
  try {
    if (s.canWeSyncDataWithoutGlitch() && !s.pendingOperationsExist()) {
      s.setBoxConnectionAlive(true);
      // When the relay box says more changes wait, this load brings the
      // next medium pass forward.
      QCoro::Task<void> pull = s.loadTrellionChecks();
      co_await std::move(pull);
    }
  } catch (...) {
    error = std::current_exception();
  }
  if (guard) _mediumSyncRunning = false;
  if (error) std::rethrow_exception(error);
}

void AppStateSync::_startSync() {
  debugLog(QStringLiteral("start FULL SYNC"));
  self()._jobStartTimes[totalSyncJob] = appClock().now();
  _fullSyncRunning = true;
  self().notify(area::sync);
}

void AppStateSync::_loadShowOnlyOpenChecksFromStorage() {
  store::Store* st = store::Store::instance();
  store::Box* box = st ? st->box(QString::fromLatin1(store::boxes::cloudInformationBox)) : nullptr;
  if (!box || !box->isOpen()) return;
  const store::Value v = box->get(QStringLiteral("showOnlyOpenChecks"));
  self().showOnlyOpenKitchenChecks = v.isBool() ? std::optional<bool>(v.toBool()) : std::nullopt;
}

QCoro::Task<void> AppStateSync::_fullSync(QObject* player, QString kind) {
  AppStateModel& s = self();
  AppStateModel::Guard guard(s);
  const QPointer<QObject> playerRef(player);  // the online-order poll's sound
  const bool terminalSession = kind == QLatin1String("terminal");
  // The session of this pass: it ends early once another one is stored.
  const qint64 generation = s.catalogGeneration();
  const std::optional<QString> scope = scopeText();
  const std::optional<QString> scopePrefix = scopeCloudPrefix();
  AppStateModel* state = &s;
  auto sameSession = [guard, state, generation, scope]() {
    return guard && state->catalogGeneration() == generation && scopeText() == scope;
  };
  auto sameGeneration = [guard, state, generation]() { return guard && state->catalogGeneration() == generation; };
  const qint64 pass = ++_fullSyncGeneration;
  ++_passCounts.full;
  _startSync();
  try {
    qint64 stepUs = appClock().nowUs();
    s.loadNotificationSoundTechnicalNameFromStorage();
    s.loadBeepSoundTechnicalNameFromStorage();
    _loadShowOnlyOpenChecksFromStorage();
    logStep("sync preferences", stepUs);

    // A start shows the checks the last run stored before the cloud answers: they come in with the
    // cloud's record only once the queue is empty, and until then the tables of open checks showed free.
    if (terminalSession && !s.localChecksReadFromStorage() && s.getTerminalOrganization()) {
      try {
        QCoro::Task<void> checks = s.loadLocalChecksFromStorage();
        co_await std::move(checks);
      } catch (...) {
        debugLog(QStringLiteral("Could not read the stored checks: ") + errorText(std::current_exception()));
      }
      if (!guard) co_return;
      if (!s.getLocalChecks().empty()) s.notify(area::checks);
    }

    stepUs = appClock().nowUs();
    {
      QCoro::Task<void> discovery = s.initializeApiEndpoints();
      co_await std::move(discovery);
    }
    if (!guard) co_return;
    logStep("API routes total", stepUs);

    std::optional<Json> answer;
    if (sameSession()) {
      stepUs = appClock().nowUs();
      const QString host = s.mobileApiHost();
      QCoro::Task<std::optional<Json>> fetch = s.cloudInfoRepository().loadCloudInfoByToken(host);
      answer = co_await std::move(fetch);
      if (!guard) co_return;
      logStep("cloud information", stepUs);
    }
    if (sameSession()) {
      std::function<bool()> sessionCheck = sameSession;
      std::function<bool()> generationCheck = sameGeneration;
      QCoro::Task<void> applying =
          _applyCloudInformation(std::move(answer), terminalSession, scopePrefix, sessionCheck, generationCheck);
      co_await std::move(applying);
      if (!guard) co_return;
    }
    const bool signedIn = terminalSession || kind == QLatin1String("staff");
    if (signedIn && sameSession() && s.canWeSyncDataWithoutGlitch()) {
      stepUs = appClock().nowUs();
      QCoro::Task<void> poll = s.loadRecentOrders(playerRef.data());
      QCoro::Task<std::optional<bool>> limited = cloud::withinLimit(waitForOrdersPoll(std::move(poll)), ordersPollLimitMs);
      co_await std::move(limited);
      if (!guard) co_return;
      logStep("online orders", stepUs);
    }
  } catch (...) {
    debugLog(QStringLiteral("full sync failed: ") + errorText(std::current_exception()));
    if (guard) s.setCloudConnectionAlive(false);
  }
  if (!guard) co_return;
  // The end step runs right after the pass, as a task of its own.
  QMetaObject::invokeMethod(
      &s, [this, pass]() { _endFullSync(pass); }, Qt::QueuedConnection);
}

QCoro::Task<void> AppStateSync::_applyCloudInformation(std::optional<Json> answer, bool terminalSession,
                                                       std::optional<QString> scopePrefix,
                                                       std::function<bool()> sameSession,
                                                       std::function<bool()> sameGeneration) {
  AppStateModel& s = self();
  AppStateModel::Guard guard(s);
  bool rejected = !answer || !answer->is_object() || answer->contains("error") || !scopePrefix;
  if (!rejected) {
    const auto prefix = answer->find("cloudPrefix");
    rejected = prefix == answer->end() || !prefix->is_string() || qs(prefix->get<std::string>()) != *scopePrefix;
  }
  if (rejected) {
    // No answer, an error or another cloud's record: as if unreachable.
    s.setCloudConnectionAlive(false);
    if (sameSession()) {
      QCoro::Task<void> stored = s.publishStoredListsWhereEmpty();
      co_await std::move(stored);
    }
    co_return;
  }
  s.setCloudConnectionAlive(true);
  const CloudInformation info = CloudInformation::fromJson(*answer);
  s.setWarehouseNotificationsFromCloudInfo(info);
  {
    QCoro::Task<void> devices = s._loadDeviceSettings(info);
    co_await std::move(devices);
  }
  if (!sameSession()) co_return;

  if (s.pendingOperationsExist() && !_fullSyncForced) {
    // The lists wait for the queue; the menu of the last run meanwhile.
    QCoro::Task<void> stored = s.publishStoredListsWhereEmpty();
    co_await std::move(stored);
    if (!guard || !sameSession()) co_return;
  }
  if (!s.pendingOperationsExist() || _fullSyncForced) {
    _fullSyncForced = false;
    ++_passCounts.stored;
    qint64 stepUs = appClock().nowUs();
    const CloudInformation record = CloudInformation::fromJson(*answer);
    {
      QCoro::Task<void> storing = s.setCloudInformation(record);
      co_await std::move(storing);
    }
    // Stricter than the generation alone: a sign-out also changes the
    // scope, and nothing of the old session may be stored after it.
    if (!sameGeneration() || !sameSession()) co_return;
    if (terminalSession) {
      AppStateSession::TerminalData data;
      data.terminalId = record.terminalId;
      data.terminalName = record.terminalName;
      data.terminalOrganization = record.organizationId;
      data.canEditAvailabilityForAllOrganizations = record.canEditAvailabilityForAllOrganizations;
      data.canGrabOrdersFromAllOrganizations = record.canGrabOrdersFromAllOrganizations;
      data.useTableMode = record.useTableMode;
      data.printPrecheck = record.printPrecheck;
      data.printElectronicQueueNumberOnFiscalCheck = record.printElectronicQueueNumberOnFiscalCheck;
      data.printProductInformationOnFiscalCheck = record.printProductInformationOnFiscalCheck.value_or(false);
      data.openCashDrawer = record.openCashDrawer;
      data.allowWriteoffsWithoutPhoto = record.allowWriteoffsWithoutPhoto.value_or(false);
      data.displayMode = record.displayMode;
      data.displayModeTerminalId = record.displayModeTerminalId;
      {
        QCoro::Task<void> terminal = s.setTerminalData(std::move(data));
        co_await std::move(terminal);
      }
      if (!sameGeneration() || !sameSession()) co_return;
      AppStateSession::TokensAndCloudPrefix tokens;
      tokens.cloudPrefix = record.cloudPrefix;
      tokens.terminalToken = record.terminalToken;
      {
        QCoro::Task<void> storingTokens = s.setTokensAndCloudPrefix(record.apiToken, std::move(tokens));
        co_await std::move(storingTokens);
      }
      if (!sameGeneration()) co_return;
      {
        QCoro::Task<void> checks = s.loadLocalChecksFromStorage();
        co_await std::move(checks);
      }
      if (!guard) co_return;
    }
    logStep("sync cloud data storage", stepUs);
    if (!sameSession()) co_return;

    // The reference lists, side by side; each asks the cloud only when its
    // hash changed, and none fails the pass.
    const QString failure = QStringLiteral("list load failed: ");
    std::vector<QCoro::Task<void>> loaders;
    loaders.push_back(loaderOfGroup(s.loadOrganizations(record), failure));
    loaders.push_back(loaderOfGroup(s.loadBusinessUnits(record), failure));
    loaders.push_back(loaderOfGroup(s.loadStaffMembers(record), failure));
    loaders.push_back(loaderOfGroup(s.loadPaymentMethods(record), failure));
    loaders.push_back(loaderOfGroup(s.loadProducts(record), failure));
    loaders.push_back(loaderOfGroup(s.loadModifiers(record), failure));
    loaders.push_back(loaderOfGroup(s.loadCategories(record), failure));
    loaders.push_back(loaderOfGroup(s.loadCookingPlaces(record), failure));
    loaders.push_back(loaderOfGroup(s.loadDiscounts(record), failure));
    loaders.push_back(loaderOfGroup(s.loadMeasurementItems(record), failure));
    loaders.push_back(loaderOfGroup(s.loadIngredients(record), failure));
    loaders.push_back(loaderOfGroup(s.loadPreparations(record), failure));
    loaders.push_back(loaderOfGroup(s.loadCoupons(record), failure));
    loaders.push_back(loaderOfGroup(s.loadTransactionCategories(record), failure));
    loaders.push_back(loaderOfGroup(s.loadGuestGrades(record), failure));
    loaders.push_back(loaderOfGroup(s.loadTaps(record), failure));
    loaders.push_back(loaderOfGroup(s.loadWarehouses(record), failure));
    loaders.push_back(loaderOfGroup(s.loadCounteragents(record), failure));
    loaders.push_back(loaderOfGroup(s.loadShipmentCategories(record), failure));
    loaders.push_back(loaderOfGroup(s.loadWriteoffCategories(record), failure));
    {
      QCoro::Task<void> all = awaitAll(std::move(loaders));
      co_await std::move(all);
    }
    if (!guard) co_return;

    if (terminalSession) {
      {
        QCoro::Task<void> staff = s.loadStaffData(record);
        co_await std::move(staff);
      }
      if (!guard) co_return;
      if (customerDisplayMode(s)) {
        QCoro::Task<void> translations = s.loadTranslations(record);
        co_await std::move(translations);
        if (!guard) co_return;
      }
      // Old checks of each business unit go, not waited for.
      for (const auto& unit : s.businessUnits()) {
        if (unit) s.wipeAllLocalChecksOlderThan3Days(unit->id);
      }
    }
  }
  // The floor plan after the lists it reads, also while operations wait in the
  // queue (the plan starts empty): halls, then tables, then today's reservations.
  if (sameSession()) {
    const QString failure = QStringLiteral("list load failed: ");
    {
      QCoro::Task<void> halls = loaderOfGroup(s.loadHalls(info), failure);
      co_await std::move(halls);
    }
    if (!guard) co_return;
    {
      QCoro::Task<void> tables = loaderOfGroup(s.loadTables(info), failure);
      co_await std::move(tables);
    }
    if (!guard) co_return;
    {
      QCoro::Task<void> reservations = loaderOfGroup(s.loadTableReservations(), failure);
      co_await std::move(reservations);
    }
    if (!guard) co_return;
  }
  if (!terminalSession) {
    const qint64 stepUs = appClock().nowUs();
    QCoro::Task<void> recent = s.loadRecentChecks();
    co_await std::move(recent);
    if (!guard) co_return;
    logStep("recent checks", stepUs);
  }
}

void AppStateSync::_endFullSync(qint64 pass) {
  // A later pass (after the manual reset) owns the flag now.
  if (pass != _fullSyncGeneration) return;
  AppStateModel& s = self();
  qint64 tookMs = -1;
  if (auto it = s._jobStartTimes.find(totalSyncJob); it != s._jobStartTimes.end()) {
    tookMs = elapsedMs(it->second.microsecondsSinceEpoch());
    s._jobStartTimes.erase(it);
  }
  debugLog(QStringLiteral("END FULL SYNC (took ") + QString::number(tookMs) + QStringLiteral("ms)"));
  // The pass's own loaders have all ended; jobs still counted were started
  // outside it and must not keep the tick stopped.
  _fullSyncRunning = false;
  // Transactions older than three days go, not waited for.
  loaderOfGroup(s.wipeAllLocalTransactionsOlderThan3Days(), QStringLiteral("Could not wipe old transactions: "));
  s.notify();
  // What the pass and the sales since the last one let go goes back to the system, not only to the heap.
  releaseFreeMemory();
}

QCoro::Task<void> AppStateSync::loadAll(QObject* player) {
  AppStateModel& s = self();
  AppStateModel::Guard guard(s);
  const qint64 generation = s.catalogGeneration();
  const std::optional<QString> staffToken = s.getStaffToken();
  if (!staffToken) {
    s.getCurrentCheck();
    s.synchronizeNewData(player, QStringLiteral("terminal"));
    co_return;
  }
  s.loadCloudPrefixFromStorage();
  const std::optional<QString> prefix = s.getCloudPrefix();
  Json answer;
  {
    QCoro::Task<Json> verify = s.verifyStaffToken();
    answer = co_await std::move(verify);
  }
  if (!guard) co_return;
  if (s.getStaffToken() != staffToken || s.getCloudPrefix() != prefix || s.catalogGeneration() != generation) {
    co_return;
  }
  if (!answer.is_object()) co_return;
  const auto error = answer.find("error");
  if (error != answer.end() && !error->is_null()) {
    if (error->is_string() && error->get<std::string>() == "ERROR_INVALID_TOKEN") {
      {
        QCoro::Task<void> removing = s.setStaffToken(std::nullopt);
        co_await std::move(removing);
      }
      if (!guard) co_return;
      QCoro::Task<void> prefixes = s.setStaffAvailableCloudPrefixes(std::nullopt);
      co_await std::move(prefixes);
    }
    co_return;
  }
  {
    QCoro::Task<void> hashes = s.resetHashes();
    co_await std::move(hashes);
  }
  if (!guard) co_return;
  // Queued operations stay: they may be another terminal's undelivered work
  // of this installation, and only their receiver may retire them.
  {
    QCoro::Task<void> staffInfo = s.updateStaffInfoFromServer(answer);
    co_await std::move(staffInfo);
  }
  if (!guard) co_return;
  s.synchronizeNewData(player, QStringLiteral("staff"));
}

void AppStateSync::_clearSyncOnSignOut() {}

}  // namespace zelmora
