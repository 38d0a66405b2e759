#pragma once
// The one app-wide state object. Screens listen to it and repaint on its
// change notice. Its members are grouped by area, one base class each
// (app_state_model_<area>.h); this class holds what every area shares: the
// change notice, the named loading jobs and the sync guards.

#include "utils/change_notifier.h"
#include "state/app_state_areas.h"
#include "state/app_state_model_endpoints.h"
#include "state/list_load_slot.h"
#include "state/session/app_state_model_session.h"
#include "state/references/app_state_model_references.h"
#include "state/catalog/app_state_model_catalog.h"
#include "state/app_state_model_queue.h"
#include "state/app_state_model_sync.h"
#include "state/checks/app_state_model_checks.h"
#include "state/check_editing/app_state_model_check_editing.h"
#include "state/shifts/app_state_model_shifts.h"
#include "state/floor_plan/app_state_model_floor_plan.h"
#include "state/kitchen/app_state_model_kitchen.h"
#include "state/guests/app_state_model_guests.h"
#include "state/orders/app_state_model_orders.h"
#include "state/stock/app_state_model_stock.h"
#include "state/reservations/app_state_model_reservations.h"
#include "state/staff/app_state_model_staff.h"
#include "utils/date_time.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace zelmora {

namespace bank {
class TrellionPaymentRecovery;
}

class AppStateModel final : public ui::ChangeNotifier,
                            public AppStateEndpoints,
                            public AppStateSession,
                            public AppStateReferences,
                            public AppStateCatalog,
                            public AppStateQueue,
                            public AppStateSync,
                            public AppStateChecks,
                            public AppStateCheckEditing,
                            public AppStateShifts,
                            public AppStateFloorPlan,
                            public AppStateKitchen,
                            public AppStateGuests,
                            public AppStateOrders,
                            public AppStateStock,
                            public AppStateReservations,
                            public AppStateStaff {
 public:
  // The box `dataBox` must be open (the app entry opens the boxes first).
  AppStateModel();
  ~AppStateModel() override;

  // The app's one state object (set by the app entry; tests set their own).
  static AppStateModel* instance();
  static void setInstance(AppStateModel* state);

  // Calls every listener.
  void notify() { notifyListeners(); }
  // Calls the listeners of `areas` (and those that listen to every area).
  void notify(ui::NoticeAreas areas) { notifyListeners(areas); }

  // The local list's recount (the period bar) and the count of a given list.
  using AppStateSession::countOrders;
  using AppStateOrders::countOrders;

  // Held by work the state object starts and does not await: false from the
  // first step of the object's destruction on, before any of its areas goes
  // (a QPointer turns null only after them, too late for a call that resumes
  // while a repository closes its client).
  class Guard {
   public:
    explicit Guard(const AppStateModel& state) : _alive(state._alive) {}
    explicit operator bool() const { return !_alive.expired(); }
    bool operator!() const { return _alive.expired(); }

   private:
    std::weak_ptr<const bool> _alive;
  };

  // Sign-out: every area empties its lists and session state in place.
  void _clearAreasOnSignOut();

  // Named loading jobs: a common log format and a running-job count.
  void _startLoadingOperation(const QString& name);
  void _endLoadingOperation(const QString& name);
  int runningJobCount() const { return _runningJobCount; }
  const std::map<QString, DateTime>& jobStartTimes() const { return _jobStartTimes; }

  // False while a local check edit is less than 3 s old.
  bool canWeSyncDataWithoutGlitch() const;
  // Records a local check edit; no notice.
  void setLastUpdateTime(DateTime instant);
  const std::optional<DateTime>& lastCheckEditTime() const { return _lastCheckEditTime; }
  void clearLastCheckEditTime() { _lastCheckEditTime.reset(); }

  bool cloudConnectionAlive() const { return _cloudConnectionAlive; }
  void setCloudConnectionAlive(bool alive) { _cloudConnectionAlive = alive; }
  bool boxConnectionAlive() const { return _boxConnectionAlive; }
  void setBoxConnectionAlive(bool alive) { _boxConnectionAlive = alive; }

  // The one slot of the list loads (runInListLoadSlot), and the operation of
  // the newest of them (completed or not; none before the first).
  ListLoadSlot& listLoadSlot() { return _listLoadOperation; }
  const std::shared_ptr<ListLoadOperation>& listLoadOperation() const { return _listLoadOperation.operation(); }

  // The app's one recovery of relay-box card payments, made on first use.
  bank::TrellionPaymentRecovery& trellionPaymentRecovery();

 private:
  friend class AppStateEndpoints;
  friend class AppStateSession;
  friend class AppStateReferences;
  friend class AppStateCatalog;
  friend class AppStateQueue;
  friend class AppStateSync;
  friend class AppStateChecks;
  friend class AppStateCheckEditing;
  friend class AppStateShifts;
  friend class AppStateFloorPlan;
  friend class AppStateKitchen;
  friend class AppStateGuests;
  friend class AppStateOrders;
  friend class AppStateStock;
  friend class AppStateReservations;
  friend class AppStateStaff;

  int _runningJobCount = 0;
  std::map<QString, DateTime> _jobStartTimes;
  std::optional<DateTime> _lastCheckEditTime;
  bool _cloudConnectionAlive = true;
  bool _boxConnectionAlive = true;
  ListLoadSlot _listLoadOperation;
  std::unique_ptr<bank::TrellionPaymentRecovery> _trellionPaymentRecovery;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace zelmora
