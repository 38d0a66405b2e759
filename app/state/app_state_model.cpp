/*
 * Joins the area base classes into one state object and supplies what they share: the instance
 * pointer, the payment recovery, the sign-out sweep, the job count and the pause after a check
 * edit. The constructor installs callbacks that capture `this`. The recovery's callbacks carry a
 * Guard as well, because a payment step can outlast this object. Destruction therefore expires the
 * guards first and only then settles what happens to the recovery.
 */
#include "state/app_state_model.h"

#include "records/check.h"
#include "records/pending_operation.h"
#include "services/bank/trellion_payment_recovery.h"
#include "utils/clock.h"
#include "utils/debug_log.h"

#include <qcoro/qcorotask.h>

#include <stdexcept>

#include <algorithm>

namespace zelmora {

namespace {
AppStateModel* g_instance = nullptr;
constexpr qint64 editHoldBackUs = 3'000'000;

// The recovery's writes into the state object; a step still running when the
// object goes fails here instead of touching it.
QCoro::Task<void> relayRecoveryAddOperation(AppStateModel* state, AppStateModel::Guard guard, PendingOperation op) {
  // Thrown inside a coroutine, so the error is stored in the returned task and comes out where
  // that task is awaited, not at the call.
  if (!guard) throw std::runtime_error("The app state is gone");
  QCoro::Task<void> adding = state->addToPendingOperationsDurable(std::move(op));
  co_await std::move(adding);
}

QCoro::Task<void> relayRecoveryUpdateCheck(AppStateModel* state, AppStateModel::Guard guard,
                                           std::shared_ptr<sales::Check> check) {
  if (!guard) throw std::runtime_error("The app state is gone");
  QCoro::Task<void> updating = state->updateInLocalChecks(std::move(check));
  co_await std::move(updating);
}
}  // namespace

AppStateModel::AppStateModel() {
  // Scoped reference answers of an older catalog generation are stale.
  setReferencesGenerationGetter([this] { return catalogGeneration(); });
  _startKitchen();
  onlineOrdersSeam().countOrders = [this] { AppStateOrders::countOrders(recentOrders()); };
  // Asking about a hold also creates the recovery if nothing has used it yet.
  paymentSeam().paymentRecoveryHolds = [this](const QString& name) { return trellionPaymentRecovery().holdsCheck(name); };
}

bank::TrellionPaymentRecovery& AppStateModel::trellionPaymentRecovery() {
  if (!_trellionPaymentRecovery) {
    const Guard guard(*this);
    // Each callback tests the guard before it touches `this`; the pointer alone could not tell
    // that the object has gone.
    _trellionPaymentRecovery = std::make_unique<bank::TrellionPaymentRecovery>(
        [this, guard]() -> std::optional<QString> { return guard ? getTerminalId() : std::nullopt; },
        [this, guard](PendingOperation op) { return relayRecoveryAddOperation(this, guard, std::move(op)); },
        [this, guard](std::shared_ptr<sales::Check> check) { return relayRecoveryUpdateCheck(this, guard, std::move(check)); },
        [this, guard]() {
          if (guard) notify(area::payments | area::checks);
        });
  }
  return *_trellionPaymentRecovery;
}

AppStateModel::~AppStateModel() {
  _alive.reset();  // work still running stops at its next check
  // A relay payment step still waiting resumes into its recovery object:
  // that one stays (its calls into this object fail on the guard).
  if (_trellionPaymentRecovery && _trellionPaymentRecovery->busy()) (void)_trellionPaymentRecovery.release();
  // Only the registered object clears the pointer, so destroying another one leaves the current
  // registration in place.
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
  _clearStockOnSignOut();
}

void AppStateModel::_startLoadingOperation(const QString& name) {
  logJobStart(name);
  // Start times are kept by name: a second start under the same name replaces the time, while the
  // count rises for both.
  _jobStartTimes[name] = appClock().now();
  _runningJobCount = std::clamp(_runningJobCount + 1, 0, 9999);
}

void AppStateModel::_endLoadingOperation(const QString& name) {
  // Stays -1 when no start time is held under this name, for example on a second end in a row. The
  // clamp below keeps such an end from taking the count under 0.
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
  // An edit at 10:00:00.000000 holds syncing back up to and including 10:00:03.000000; the next
  // microsecond gives true.
  return appClock().now().microsecondsSinceEpoch() > _lastCheckEditTime->microsecondsSinceEpoch() + editHoldBackUs;
}

void AppStateModel::setLastUpdateTime(DateTime instant) { _lastCheckEditTime = instant; }

}  // namespace zelmora
