#include "state/app_state_model.h"

#include "utils/clock.h"
#include "utils/debug_log.h"

#include <algorithm>

namespace zelmora {

namespace {
AppStateModel* g_instance = nullptr;
constexpr qint64 editHoldBackUs = 3'000'000;
}  // namespace

AppStateModel::AppStateModel() {
  // Scoped reference answers of an older catalog generation are stale.
  setReferencesGenerationGetter([this] { return catalogGeneration(); });
  _startKitchen();
  onlineOrdersSeam().countOrders = [this] { AppStateOrders::countOrders(recentOrders()); };
}

AppStateModel::~AppStateModel() {
  _alive.reset();  // work still running stops at its next check
  if (g_instance == this) g_instance = nullptr;
}

AppStateModel* AppStateModel::instance() { return g_instance; }
void AppStateModel::setInstance(AppStateModel* state) { g_instance = state; }

void AppStateModel::_clearAreasOnSignOut() {
  _clearEndpointsOnSignOut();
  _clearSessionOnSignOut();
  _clearReferencesOnSignOut();
  _clearCatalogOnSignOut();
  _clearQueueOnSignOut();
  _clearSyncOnSignOut();
  _clearChecksOnSignOut();
  _clearCheckEditingOnSignOut();
  _clearShiftsOnSignOut();
  _clearFloorPlanOnSignOut();
  _clearKitchenOnSignOut();
  _clearGuestsOnSignOut();
  _clearOrdersOnSignOut();
}

void AppStateModel::_startLoadingOperation(const QString& name) {
  logJobStart(name);
  _jobStartTimes[name] = appClock().now();
  _runningJobCount = std::clamp(_runningJobCount + 1, 0, 9999);
}

void AppStateModel::_endLoadingOperation(const QString& name) {
  qint64 tookMs = -1;
  if (auto it = _jobStartTimes.find(name); it != _jobStartTimes.end()) {
    tookMs = (appClock().now().microsecondsSinceEpoch() - it->second.microsecondsSinceEpoch()) / 1000;
    _jobStartTimes.erase(it);
  }
  logJobEnd(name, tookMs);
  _runningJobCount = std::clamp(_runningJobCount - 1, 0, 9999);
}

bool AppStateModel::canWeSyncDataWithoutGlitch() const {
  if (!_lastCheckEditTime) return true;
  return appClock().now().microsecondsSinceEpoch() > _lastCheckEditTime->microsecondsSinceEpoch() + editHoldBackUs;
}

void AppStateModel::setLastUpdateTime(DateTime instant) { _lastCheckEditTime = instant; }

}  // namespace zelmora
