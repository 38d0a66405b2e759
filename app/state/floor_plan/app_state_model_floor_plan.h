#pragma once
// The floor plan: halls and tables with their local copies and hash-gated
// reloads, the index of tables by hall, the open check at each table, the
// lookups by id and name, the current hall and table, and the list edits of
// the floor-plan editors: one area of AppStateModel's members. AppStateModel
// derives from this class; members reach the rest of the state object
// through self().
//
// Where several entries match a lookup, the last one in list order wins.

#include "records/guest_hall.h"
#include "records/guest_table.h"
#include "records/sales_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::floor_plan {
class HallsRepository;
class TablesRepository;
}  // namespace zelmora::floor_plan

namespace zelmora::reservations {
class ReservationsRepository;
}

namespace zelmora {

class AppStateModel;
class CloudInformation;

class AppStateFloorPlan {
 public:
  using HallPtr = std::shared_ptr<sales::GuestHall>;
  using HallList = std::vector<HallPtr>;
  using TablePtr = std::shared_ptr<sales::GuestTable>;
  using TableList = std::vector<TablePtr>;
  using CheckPtr = std::shared_ptr<sales::Check>;
  using CheckList = std::vector<CheckPtr>;

  // The `tablesByHallId` key of the tables without a hall.
  static constexpr auto noHallKey = "__no_hall__";

  // Time limits of the two list loads; the request is aborted when one passes.
  static constexpr qint64 hallsLoadTimeoutMs = 3000;
  static constexpr qint64 tablesLoadTimeoutMs = 5000;

  // ---- Lists ---------------------------------------------------------------------
  // Every loaded hall and table, of every organization.
  const HallList& allHalls() const { return _halls; }
  const TableList& getTables() const { return _tables; }
  const QHash<QString, TableList>& tablesByHallId() const { return _tablesByHallId; }
  // Replaces the list; no notice.
  void setHalls(HallList halls);
  // Replaces the list and rebuilds the index by hall; no notice.
  void setTables(TableList tables);

  // ---- Lookups -------------------------------------------------------------------
  // All halls without a terminal token or with allowAllOrganizations, else the
  // terminal organization's.
  HallList getHalls(bool allowAllOrganizations = false) const;
  HallPtr getHallById(const QString& id) const;      // over all halls
  HallPtr getHallByName(const QString& name) const;  // over getHalls()
  TablePtr getTableById(const QString& id) const;    // over all tables
  // With a terminal token, only the terminal organization's tables.
  TablePtr getTableByName(const QString& name) const;
  // A table of the last visible hall of that name; without such a hall, a
  // table without a hall.
  TablePtr getTableByNameAndHallName(const QString& tableName, const QString& hallName) const;
  // The tables without a hall, then the current hall's: what the plan shows.
  TableList getCurrentHallTables() const;
  bool isCurrentHall(const sales::GuestHall* hall) const;
  bool isMyTable(const std::optional<QString>& staffId) const;

  // ---- Current hall and table --------------------------------------------------------
  const HallPtr& getCurrentHall() const { return _currentHall; }
  const TablePtr& getCurrentTable() const { return _currentTable; }
  // Both notify.
  void setCurrentHall(HallPtr hall);
  void setCurrentTable(TablePtr table);
  // Table mode shows the plan: it is on, and neither a table nor a check is current.
  bool shouldOpenTableMode();

  // ---- Open checks ---------------------------------------------------------------------
  // The open local checks by the table they sit at, against the visible halls.
  sales::OpenCheckByTableKey buildOpenCheckByTableKey() const;

  // ---- Loads -----------------------------------------------------------------------------
  // "halls job": the local copy while the stored hash matches, else the cloud's list.
  QCoro::Task<void> loadHalls(CloudInformation info);
  // "tables job": the local copy, marked afresh, without cloud information or
  // while the stored hash matches a non-empty copy; else the cloud's list.
  QCoro::Task<void> loadTables(std::optional<CloudInformation> info);
  // Started and not waited for; a failure is logged (the check changes' reload).
  void startTablesReload();
  // Loads of the tables started since start (tests, benchmarks).
  quint64 tablesLoadsStarted() const { return _tablesLoadsStarted; }
  std::optional<QString> getHallsHash() const;
  std::optional<QString> getTablesHash() const;
  // None deletes the key; both wait for the store.
  QCoro::Task<void> setHallsHash(std::optional<QString> hash);
  QCoro::Task<void> setTablesHash(std::optional<QString> hash);

  // ---- Edits of the lists ----------------------------------------------------------------
  void addToHalls(HallPtr hall);                // notifies
  void deleteFromHalls(const QString& hallId);  // notifies; clears a current hall of that id
  // Notifies, then waits until the whole list is in the local copy.
  QCoro::Task<void> addToTables(TablePtr table);
  void deleteFromTables(const QString& tableId);  // notifies
  bool canAddTableToHall(const sales::GuestHall* hall) const;

  floor_plan::HallsRepository& hallsRepository() { return *_hallsRepository; }
  floor_plan::TablesRepository& tablesRepository() { return *_tablesRepository; }

  // Sign-out and a change of cloud: the lists, the hall and the table go.
  void _clearFloorPlanOnSignOut();
  void clearFloorPlanOnCloudChange();

 protected:
  AppStateFloorPlan();
  ~AppStateFloorPlan();
  AppStateFloorPlan(const AppStateFloorPlan&) = delete;
  AppStateFloorPlan& operator=(const AppStateFloorPlan&) = delete;

  AppStateModel& self();
  const AppStateModel& self() const;

 private:
  CheckList _openChecksForMarking() const;
  void _notifyFloorPlan();

  HallList _halls;
  TableList _tables;
  QHash<QString, TableList> _tablesByHallId;
  HallPtr _currentHall;
  TablePtr _currentTable;
  // Raised at sign-out and at a change of cloud: a load started before drops its result.
  quint64 _floorPlanEpoch = 0;
  quint64 _tablesLoadsStarted = 0;
  std::unique_ptr<floor_plan::HallsRepository> _hallsRepository;
  std::unique_ptr<floor_plan::TablesRepository> _tablesRepository;

 public:
  // Today's reservations and seating (app_state_model_floor_plan_reservations.cpp)
  // The constructor and destructor live in app_state_model_floor_plan.cpp,
  // which does not see this block's types: hold repositories in
  // std::shared_ptr (made on first use), not std::unique_ptr.
  // ---- begin of the reservations block ----
  using ReservationPtr = std::shared_ptr<sales::Reservation>;
  using ReservationList = std::vector<ReservationPtr>;
  using ReservationsRepositoryPtr = std::shared_ptr<reservations::ReservationsRepository>;

  // Today's reservations of the venue, replaced by each load.
  const ReservationList& tableReservations() const { return _tableReservations; }
  // Replaces the list; no notice.
  void setTableReservations(ReservationList list) { _tableReservations = std::move(list); }
  // A new store on every call: the terminal's own reservation store when a
  // terminal token is stored, else the cloud client. Its user closes the
  // client when done.
  ReservationsRepositoryPtr getReservationsRepository();
  // Today's list, page by page; the reservations tab's badge. On a terminal
  // the first page synchronises the store first. A change of sign-in, venue
  // or catalog generation meanwhile drops the load silently.
  QCoro::Task<void> loadTableReservations();
  // The wall clock's zone of an organization (none: UTC).
  std::optional<QString> venueTimeZone(const std::optional<QString>& organizationId) const;
  ReservationPtr getNextReservationForTable(const sales::GuestTable& table) const;
  bool reservationIsDue(const sales::Reservation& reservation) const;
  bool canSeatReservation(const sales::Reservation& reservation) const;
  TableList getFreeTablesForReservation(const sales::Reservation& reservation) const;
  CheckList getChecksForReservation(const sales::Reservation& reservation) const;
  // Seats the guests (at a table, or into an open check) and opens the
  // check; none on success, else the Russian text to show.
  QCoro::Task<std::optional<QString>> seatReservation(ReservationPtr reservation, CheckPtr check,
                                                      ReservationsRepositoryPtr repository,
                                                      std::optional<QString> tableId);

 private:
  // The check's table: by its id, else by its table and hall names.
  TablePtr _tableOfCheck(const sales::Check& check) const;
  ReservationList _tableReservations;

 public:
  // ---- end of the reservations block ----
};

}  // namespace zelmora
