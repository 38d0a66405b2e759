// The hash-gated loads of the halls and tables and their stored hashes.

#include "state/floor_plan/app_state_model_floor_plan.h"

#include "records/check.h"
#include "records/cloud_information.h"
#include "services/floor_plan/halls_repository.h"
#include "services/floor_plan/tables_repository.h"
#include "state/app_state_model.h"
#include "state/hashed_list_store.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora {

namespace {

// Fills the hall and table lists from their local copies and asks the cloud when the stored hash
// differs from the one in the cloud information. Both loads hand a fetched answer to
// takeFetchedFloorPlanList, which settles the stored hash and the disk copy before the list in
// memory changes. After their waits they test the guard before touching the state object again.
// They also compare _floorPlanEpoch with its value at the start, so a list fetched before a
// sign-out or change of cloud never reaches memory.
constexpr auto hallsHashKey = "hallsHash";
constexpr auto tablesHashKey = "tablesHash";

// What became of a fetched floor-plan list.
struct FetchedFloorPlanList {
  bool gone = false;     // the state object went away meanwhile: stop at once
  bool current = false;  // no sign-out or change of cloud came in between
  bool stored = false;   // the list is on disk and moved into the caller's list
};

// A failed fetch forgets the stored hash, so the next full pass asks again,
// and notes a lost connection; a fetched list goes to disk before the hash
// that vouches for it and then becomes `chosen`.
template <typename T, typename Current, typename SetHash, typename Save>
QCoro::Task<FetchedFloorPlanList> takeFetchedFloorPlanList(AppStateModel& state, const AppStateModel::Guard& guard,
                                                          Current current, references::ListAnswer<T>& answer,
                                                          std::vector<std::shared_ptr<T>>& chosen,
                                                          std::optional<QString> latest, SetHash setHash, Save save) {
  FetchedFloorPlanList out;
  // Tested before anything is written: an answer that arrives after a sign-out changes neither the
  // stored hash nor the disk.
  out.current = current();
  if (out.current && answer.error) {
    QCoro::Task<void> forgetting = setHash(std::nullopt);
    co_await std::move(forgetting);
    // The state object may have gone during the wait, and both state and current() reach into it.
    if (!guard) {
      out.gone = true;
      co_return out;
    }
    // Only this error marks the connection as lost; after other errors the flag stays as it was.
    // In both cases chosen still holds the local copy, which the caller then shows.
    if (*answer.error == u"CONNECTION_ERROR") state.setCloudConnectionAlive(false);
    out.current = current();
  } else if (out.current) {
    // save receives a copy of the items, because the same items are moved into chosen once the
    // write is over.
    QCoro::Task<bool> storing = saveListThenHash([&] { return save(answer.items); }, [&] { return setHash(latest); },
                                                 [&guard] { return bool(guard); }, current);
    const bool stored = co_await std::move(storing);
    // A false result is handled like a vanished state object: the caller returns at once and
    // touches no member.
    if (!stored) {
      out.gone = true;
      co_return out;
    }
    // A sign-out may also fall into the write. The list then counts as stored, but the caller does
    // not put it in memory.
    out.current = current();
    chosen = std::move(answer.items);
    out.stored = true;
  }
  co_return out;
}

}  // namespace

std::optional<QString> AppStateFloorPlan::getHallsHash() const { return readListHash(hallsHashKey); }
std::optional<QString> AppStateFloorPlan::getTablesHash() const { return readListHash(tablesHashKey); }

QCoro::Task<void> AppStateFloorPlan::setHallsHash(std::optional<QString> hash) {
  return writeListHash(hallsHashKey, std::move(hash));
}

QCoro::Task<void> AppStateFloorPlan::setTablesHash(std::optional<QString> hash) {
  return writeListHash(tablesHashKey, std::move(hash));
}

QCoro::Task<void> AppStateFloorPlan::loadHalls(CloudInformation info) {
  static const QString job = QStringLiteral("halls job");
  AppStateModel::Guard guard(self());
  self()._startLoadingOperation(job);
  // The error is kept and rethrown at the end, so that a failed load also ends its loading
  // operation.
  std::exception_ptr error;
  try {
    const quint64 epoch = _floorPlanEpoch;
    const std::optional<QString> latest = info.latestHallsHash;
    // Read before the hashes are compared, because it is also the fallback when the fetch fails.
    HallList chosen = _hallsRepository->loadHallsFromLocalStorage();
    bool current = true;  // false once a sign-out or a change of cloud came in between
    // Stored a1 against latest a1 needs no request; nothing stored against a1 does. Two missing
    // hashes are equal and keep the local copy.
    if (getHallsHash() != latest) {
      QCoro::Task<references::ListAnswer<sales::GuestHall>> fetching =
          _hallsRepository->loadHallsWithToken(self().getCloudApiUrl(), hallsLoadTimeoutMs);
      auto answer = co_await std::move(fetching);
      // Returns without ending the loading operation, since that belongs to the object that is
      // gone.
      if (!guard) co_return;
      // answer and chosen are passed by reference; both live in this coroutine's frame, which
      // outlasts the awaited task.
      QCoro::Task<FetchedFloorPlanList> taking = takeFetchedFloorPlanList(
          self(), guard, [this, epoch] { return epoch == _floorPlanEpoch; }, answer, chosen, latest,
          [this](std::optional<QString> hash) { return setHallsHash(std::move(hash)); },
          [this](HallList items) { return _hallsRepository->saveHallsToLocalStorage(std::move(items)); });
      const FetchedFloorPlanList taken = co_await std::move(taking);
      if (taken.gone) co_return;
      current = taken.current;
    }
    if (current) {
      setHalls(std::move(chosen));
      const HallList visible = getHalls();
      // A hall already chosen survives a reload. The first pick comes from the visible halls, so a
      // terminal starts in one of its own organization.
      if (!_currentHall && !visible.empty()) setCurrentHall(visible.front());
    }
  } catch (...) {
    error = std::current_exception();
  }
  if (!guard) co_return;
  self()._endLoadingOperation(job);
  if (error) std::rethrow_exception(error);
}

QCoro::Task<void> AppStateFloorPlan::loadTables(std::optional<CloudInformation> info) {
  static const QString job = QStringLiteral("tables job");
  AppStateModel::Guard guard(self());
  // Counted before anything can fail, so loads that throw or are dropped are included.
  ++_tablesLoadsStarted;
  self()._startLoadingOperation(job);
  std::exception_ptr error;
  try {
    const quint64 epoch = _floorPlanEpoch;
    const HallList halls = getHalls();
    const CheckList openChecks = _openChecksForMarking();
    TableList chosen = _tablesRepository->loadTablesFromLocalStorage(openChecks, halls);
    bool current = true;
    // Equal hashes are not enough here: with t7 stored and t7 latest but an empty local copy, the
    // list is fetched again. Testing info first keeps the later dereference valid.
    const bool keepLocal = !info || (getTablesHash() == info->latestTablesHash && !chosen.empty());
    if (!keepLocal) {
      const std::optional<QString> latest = info->latestTablesHash;
      QCoro::Task<references::ListAnswer<sales::GuestTable>> fetching =
          _tablesRepository->loadTablesWithToken(self().getCloudApiUrl(), halls, openChecks, tablesLoadTimeoutMs);
      auto answer = co_await std::move(fetching);
      if (!guard) co_return;
      QCoro::Task<FetchedFloorPlanList> taking = takeFetchedFloorPlanList(
          self(), guard, [this, epoch] { return epoch == _floorPlanEpoch; }, answer, chosen, latest,
          [this](std::optional<QString> hash) { return setTablesHash(std::move(hash)); },
          [this](TableList items) { return _tablesRepository->saveTablesToLocalStorage(std::move(items)); });
      const FetchedFloorPlanList taken = co_await std::move(taking);
      if (taken.gone) co_return;
      current = taken.current;
      if (taken.stored) {
        // Checks may have changed while the list was on its way.
        const sales::OpenCheckByTableKey marks = buildOpenCheckByTableKey();
        // The marks sent along with the request are older than the wait, so the fetched tables are
        // marked again from the checks open now.
        for (const TablePtr& table : chosen) table->markOpenCheck(marks);
      }
    }
    // After a sign-out or change of cloud the list is dropped without a notice.
    if (current) {
      setTables(std::move(chosen));
      // The tiles show the fresh marks.
      _notifyFloorPlan();
    }
  } catch (...) {
    error = std::current_exception();
  }
  if (!guard) co_return;
  self()._endLoadingOperation(job);
  if (error) std::rethrow_exception(error);
}

}  // namespace zelmora
