// The area's construction, its lists, lookups, current hall and table, and
// the list edits of the floor-plan editors.

#include "state/floor_plan/app_state_model_floor_plan.h"

#include "records/check.h"
#include "records/cloud_information.h"
#include "records/staff_member.h"
#include "services/floor_plan/halls_repository.h"
#include "services/floor_plan/open_check_map.h"
#include "services/floor_plan/tables_repository.h"
#include "state/app_state_model.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <qcoro/qcorotask.h>

namespace zelmora {

// Keeps the halls and tables in memory and answers lookups by scanning those lists, while the
// index by hall serves the plan's own view. Tables reach the list through setTables, which
// rebuilds that index, so the two stay in step. Tokens, organizations, checks and notices come
// from the derived AppStateModel, reached by the cast in self(). Replacing a list is silent, and
// the edits and setters here notify once their change is complete. Sign-out and a change of cloud
// raise _floorPlanEpoch, which running loads compare with the value they started with.
AppStateModel& AppStateFloorPlan::self() { return static_cast<AppStateModel&>(*this); }
const AppStateModel& AppStateFloorPlan::self() const { return static_cast<const AppStateModel&>(*this); }

// Constructor and destructor are defined here because the header only forward-declares the two
// repositories, and std::unique_ptr needs the complete types to delete them.
AppStateFloorPlan::AppStateFloorPlan()
    : _hallsRepository(std::make_unique<floor_plan::HallsRepository>()),
      _tablesRepository(std::make_unique<floor_plan::TablesRepository>()) {}

AppStateFloorPlan::~AppStateFloorPlan() = default;

void AppStateFloorPlan::_notifyFloorPlan() { self().notify(area::floorPlan); }

// ---- Lists ----------------------------------------------------------------------------

void AppStateFloorPlan::setHalls(HallList halls) { _halls = std::move(halls); }

void AppStateFloorPlan::setTables(TableList tables) {
  _tables = std::move(tables);
  // Without this, tables of the previous list would stay under their old halls.
  _tablesByHallId.clear();
  const QString noHall = QString::fromLatin1(noHallKey);
  for (const TablePtr& table : _tables) {
    // A null entry stays in _tables but never enters the index, so getCurrentHallTables can read
    // index entries without a null test.
    if (!table) continue;
    // List order is kept within a hall. Tables A (hall h1), B (no hall) and C (hall h1) give h1:
    // A, C and noHallKey: B.
    _tablesByHallId[table->hallId ? *table->hallId : noHall].push_back(table);
  }
}

// ---- Lookups --------------------------------------------------------------------------

namespace {

// With a terminal token, only the terminal organization's entries count.
struct FloorPlanScope {
  bool restricted = false;
  std::optional<QString> organization;
  // A token without a known organization admits nothing, not everything. Without a token even
  // entries that name no organization pass.
  bool admits(const std::optional<QString>& organizationId) const {
    return !restricted || (organization && organizationId == organization);
  }
};

FloorPlanScope floorPlanScopeOf(const AppStateModel& state) {
  FloorPlanScope scope;
  scope.restricted = state.getTerminalToken().has_value();
  if (scope.restricted) scope.organization = state.getTerminalOrganization();
  return scope;
}

}  // namespace

AppStateFloorPlan::HallList AppStateFloorPlan::getHalls(bool allowAllOrganizations) const {
  if (allowAllOrganizations) return _halls;
  const FloorPlanScope scope = floorPlanScopeOf(self());
  if (!scope.restricted) return _halls;
  HallList own;
  for (const HallPtr& hall : _halls)
    if (hall && scope.admits(hall->organizationId)) own.push_back(hall);
  return own;
}

AppStateFloorPlan::HallPtr AppStateFloorPlan::getHallById(const QString& id) const {
  HallPtr found;
  // There is no early exit, since a later match must replace an earlier one: with the same id at
  // positions 0 and 3, the hall at 3 is returned.
  for (const HallPtr& hall : _halls)
    if (hall && hall->id == id) found = hall;
  return found;
}

AppStateFloorPlan::HallPtr AppStateFloorPlan::getHallByName(const QString& name) const {
  HallPtr found;
  for (const HallPtr& hall : getHalls())
    if (hall->name == name) found = hall;
  return found;
}

AppStateFloorPlan::TablePtr AppStateFloorPlan::getTableById(const QString& id) const {
  TablePtr found;
  for (const TablePtr& table : _tables)
    if (table && table->id == id) found = table;
  return found;
}

AppStateFloorPlan::TablePtr AppStateFloorPlan::getTableByName(const QString& name) const {
  const FloorPlanScope scope = floorPlanScopeOf(self());
  TablePtr found;
  for (const TablePtr& table : _tables)
    if (table && table->name == name && scope.admits(table->organizationId)) found = table;
  return found;
}

AppStateFloorPlan::TablePtr AppStateFloorPlan::getTableByNameAndHallName(const QString& tableName,
                                                                        const QString& hallName) const {
  const HallPtr hall = getHallByName(hallName);
  // An unknown hall becomes an empty id, which equals the empty hallId of a table without a hall.
  // That comparison is the whole fallback, so no separate branch is needed.
  const std::optional<QString> hallId = hall ? std::optional<QString>(hall->id) : std::nullopt;
  const FloorPlanScope scope = floorPlanScopeOf(self());
  TablePtr found;
  for (const TablePtr& table : _tables) {
    if (!table || table->name != tableName || !scope.admits(table->organizationId)) continue;
    if (table->hallId == hallId) found = table;
  }
  return found;
}

AppStateFloorPlan::TableList AppStateFloorPlan::getCurrentHallTables() const {
  const FloorPlanScope scope = floorPlanScopeOf(self());
  TableList shown;
  auto take = [&](const QString& key) {
    // A hall without tables has no key in the index; it adds nothing and is no error.
    const auto it = _tablesByHallId.constFind(key);
    if (it == _tablesByHallId.constEnd()) return;
    for (const TablePtr& table : *it)
      if (scope.admits(table->organizationId)) shown.push_back(table);
  };
  take(QString::fromLatin1(noHallKey));
  if (_currentHall) take(_currentHall->id);
  return shown;
}

bool AppStateFloorPlan::isCurrentHall(const sales::GuestHall* hall) const {
  // Two absent halls count as the same one: null is current while no hall is chosen, and not
  // current once one is.
  if (!hall || !_currentHall) return !hall && !_currentHall;
  // Ids are compared, not pointers, because a reload replaces the hall objects while _currentHall
  // may still hold an older one.
  return hall->id == _currentHall->id;
}

bool AppStateFloorPlan::isMyTable(const std::optional<QString>& staffId) const {
  const auto& member = self().getAuthenticatedStaffMember();
  // Nobody signed in and no staff id count as a match; when just one of the two is missing, the
  // answer is false.
  if (!member || !staffId) return !member && !staffId;
  return *staffId == member->id;
}

// ---- Current hall and table -------------------------------------------------------------

void AppStateFloorPlan::setCurrentHall(HallPtr hall) {
  _currentHall = std::move(hall);
  _notifyFloorPlan();
}

void AppStateFloorPlan::setCurrentTable(TablePtr table) {
  _currentTable = std::move(table);
  _notifyFloorPlan();
}

bool AppStateFloorPlan::shouldOpenTableMode() {
  return self().tableModeOn() && !_currentTable && !self().getCurrentCheck();
}

// ---- Open checks -------------------------------------------------------------------------

AppStateFloorPlan::CheckList AppStateFloorPlan::_openChecksForMarking() const { return self().getOpenLocalChecks(); }

sales::OpenCheckByTableKey AppStateFloorPlan::buildOpenCheckByTableKey() const {
  return floor_plan::buildOpenCheckByTableKey(_openChecksForMarking(), getHalls());
}

// ---- Edits of the lists --------------------------------------------------------------------

void AppStateFloorPlan::addToHalls(HallPtr hall) {
  if (!hall) return;
  _halls.push_back(std::move(hall));
  _notifyFloorPlan();
}

void AppStateFloorPlan::deleteFromHalls(const QString& hallId) {
  // Null entries go along with the hall. Its tables stay in _tables and in the index under its id.
  std::erase_if(_halls, [&](const HallPtr& hall) { return !hall || hall->id == hallId; });
  // The plan then shows only the tables without a hall.
  if (_currentHall && _currentHall->id == hallId) _currentHall.reset();
  _notifyFloorPlan();
}

QCoro::Task<void> AppStateFloorPlan::addToTables(TablePtr table) {
  if (!table) co_return;
  // Works on a copy, so that setTables can take the whole list and rebuild the index with the new
  // table in it.
  TableList tables = _tables;
  tables.push_back(std::move(table));
  setTables(tables);
  // Listeners hear of the table before the write ends. If the write throws, the caller gets the
  // exception while the table is already in the list.
  _notifyFloorPlan();
  QCoro::Task<void> saving = _tablesRepository->saveTablesToLocalStorage(std::move(tables));
  co_await saving;
}

void AppStateFloorPlan::deleteFromTables(const QString& tableId) {
  // Changes the list in memory only and, like addToTables, goes through setTables to keep the
  // index right.
  TableList kept;
  kept.reserve(_tables.size());
  for (const TablePtr& table : _tables)
    if (table && table->id != tableId) kept.push_back(table);
  setTables(std::move(kept));
  _notifyFloorPlan();
}

bool AppStateFloorPlan::canAddTableToHall(const sales::GuestHall* hall) const {
  // An id of blanks only, such as two spaces, counts as missing.
  if (!hall || hall->id.trimmed().isEmpty()) return false;
  if (!_currentHall || _currentHall->id != hall->id) return false;
  // setHalls leaves _currentHall alone, so the current hall may be absent from a newer list; this
  // last test catches that.
  return getHallById(hall->id) != nullptr;
}

// ---- Sign-out and cloud change ----------------------------------------------------------------

void AppStateFloorPlan::_clearFloorPlanOnSignOut() {
  // A load that began at epoch 4 finds 5 after its wait and drops its result, so it cannot refill
  // the lists cleared here.
  ++_floorPlanEpoch;
  _halls.clear();
  // Goes through setTables so that the index is emptied too.
  setTables({});
  _currentHall.reset();
  _currentTable.reset();
}

void AppStateFloorPlan::clearFloorPlanOnCloudChange() {
  _clearFloorPlanOnSignOut();
  _notifyFloorPlan();
}

// The lambda gets the state and the cloud information as parameters, not captures: parameters live
// in the coroutine frame, while captures would die with the temporary lambda at the first
// suspension.
void AppStateFloorPlan::startTablesReload() {
  // Not waited for; the load guards itself against the state object going.
  [](AppStateModel* state, std::optional<CloudInformation> info) -> QCoro::Task<void> {
    AppStateModel::Guard guard(*state);
    try {
      QCoro::Task<void> loading = state->loadTables(std::move(info));
      co_await std::move(loading);
    } catch (...) {
      // Nobody awaits this task, so the failure has to end here. With the state object gone there
      // is nothing left to report on.
      if (guard) debugLog(u"Could not reload the tables: " + errorText(std::current_exception()));
    }
  }(&self(), self().getCloudInformation());
}

}  // namespace zelmora
