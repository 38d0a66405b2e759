// Today's reservations of the venue and the seating of their guests: one part
// of the floor-plan area. Every time rule reads the venue's wall clock
// (its organization's zone), never the terminal's.

#include "state/floor_plan/app_state_model_floor_plan.h"

#include "records/check.h"
#include "records/cloud_information.h"
#include "records/organization.h"
#include "records/reservation.h"
#include "records/staff_member.h"
#include "services/checks/check_guards.h"
#include "services/reservations/reservation_rules.h"
#include "services/reservations/reservations_repository.h"
#include "state/app_state_model.h"
#include "state/reservations/terminal_reservations_repository.h"
#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <qcoro/qcorotask.h>

namespace zelmora {

namespace {

// Loads today's reservations, matches them with tables and checks, and seats the guests. A load
// gathers its pages aside and replaces the list only if sign-in, venue and catalog are the same as
// at its start. Seating first runs through its refusals, then prepares a check, sends it to the
// repository and merges the answer with the local copy. After that it makes hall, table and check
// current and reloads tables and reservations. The state object may vanish during a wait, so the
// guard is tested before it is used again.
const QString seatingRefusedHere = QStringLiteral("Посадка гостей доступна на терминале своего заведения.");

bool reservationCheckClosedOrDeleted(const sales::Check& check) { return check.closedDateTime || check.deleted == true; }

// A missing text equals an empty one, so a check without a hall name matches a reservation whose
// hall name is empty.
bool reservationSameText(const std::optional<QString>& a, const std::optional<QString>& b) {
  return a.value_or(QString()) == b.value_or(QString());
}

// The sign-in, venue and catalog a reservations load started under.
struct ReservationsLoadScope {
  std::optional<QString> organization;
  std::optional<QString> cloudPrefix;
  std::optional<QString> terminalToken;
  std::optional<QString> staffToken;
  qint64 catalogGeneration = 0;

  static ReservationsLoadScope of(const AppStateModel& s) {
    return {s.getTerminalOrganization(), s.getCloudPrefix(), s.getTerminalToken(), s.getStaffToken(),
            s.catalogGeneration()};
  }
  // Compares every field, so a new staff token or catalog generation alone is enough to drop a
  // load. A field added to the struct joins the comparison by itself.
  bool operator==(const ReservationsLoadScope&) const = default;
};

}  // namespace

AppStateFloorPlan::ReservationsRepositoryPtr AppStateFloorPlan::getReservationsRepository() {
  if (self().getTerminalToken()) return std::make_shared<reservations::TerminalReservationsRepository>(self());
  return std::make_shared<reservations::ReservationsRepository>();
}

std::optional<QString> AppStateFloorPlan::venueTimeZone(const std::optional<QString>& organizationId) const {
  if (!organizationId) return std::nullopt;
  // An unknown organization gives no zone, just like a missing id.
  const auto organization = self().getOrganizationById(*organizationId);
  return organization ? organization->timezone : std::nullopt;
}

QCoro::Task<void> AppStateFloorPlan::loadTableReservations() {
  AppStateModel& s = self();
  AppStateModel::Guard guard(s);
  const ReservationsLoadScope scope = ReservationsLoadScope::of(s);
  const bool venueKnown = scope.organization && !scope.organization->isEmpty();
  // A staff token counts only without a terminal token. A terminal therefore needs a known venue,
  // while a staff session may load without one.
  const bool staffSession = !scope.terminalToken && scope.staffToken;
  if (!((venueKnown || staffSession) && s.staffHasAccessToOnlineOrders())) {
    // Without access the old list must not stay visible, so it is emptied and both badge flags are
    // withdrawn before listeners hear of it.
    _tableReservations.clear();
    s.reservationsCountFromToday = false;
    s.reservationsUrgencyFromToday = false;
    s.notify(area::floorPlan | area::reservations);
    co_return;
  }
  ReservationsRepositoryPtr repository = getReservationsRepository();
  // Pages collect here and not in the member: a load that fails or is dropped on page 3 leaves the
  // previous list whole.
  ReservationList all;
  std::optional<QString> cursor;
  try {
    while (true) {
      const QString host = s.getCloudApiUrl();
      auto loading = repository->loadReservationsByToken(host, false, cursor, scope.organization,
                                                         QStringLiteral("today"));
      const std::optional<reservations::ReservationsPage> page = co_await std::move(loading);
      if (!guard) co_return;
      // Tested after every page. The same scope is not enough: the staff member must still be
      // signed in with access, and a page must have come at all.
      const bool unchanged = ReservationsLoadScope::of(s) == scope && s.getAuthenticatedStaffMember() &&
                             s.staffHasAccessToOnlineOrders() && page.has_value();
      if (!unchanged) {
        repository->close();
        co_return;
      }
      all.insert(all.end(), page->reservations.begin(), page->reservations.end());
      // No next cursor marks the last page: a first answer with cursor p2 and a second without one
      // make two requests.
      if (!page->nextCursor) break;
      cursor = page->nextCursor;
    }
  } catch (...) {
    // Closes the client before the error goes on to the caller.
    repository->close();
    throw;
  }
  repository->close();
  _tableReservations = std::move(all);

  const bool terminal = scope.terminalToken.has_value();
  // The badge is taken from this list unless the terminal may edit availability or grab orders for
  // all organizations. The list was requested for scope.organization alone, so both flags are then
  // switched off.
  if (!terminal ||
      !(s.terminalCanEditAvailabilityForAllOrganizations() || s.terminalCanGrabOrdersFromAllOrganizations())) {
    // One moment serves the whole count, so a load that runs over midnight does not judge its
    // entries by two different days.
    const DateTime now = appClock().now();
    int count = 0;
    bool urgent = false;
    for (const ReservationPtr& r : _tableReservations) {
      // In a staff session without an organization nothing is filtered here, and reservations of
      // several venues may count.
      if (scope.organization && r->organizationId != *scope.organization) continue;
      if (!reservations::isActiveStatus(*r)) continue;
      if (!reservations::startsToday(*r, now, venueTimeZone(r->organizationId))) continue;
      ++count;
      // One counted reservation without a check is enough: three for today, two of them linked,
      // give a count of 3 and an urgent badge.
      if (!r->hasLinkedCheck()) urgent = true;
    }
    // The count is written only on a terminal, the urgency in both cases; the two flags record
    // which values come from this list.
    if (terminal) s.reservationsBadgeCount = count;
    s.reservationsCountFromToday = terminal;
    s.reservationsBadgeUrgent = urgent;
    s.reservationsUrgencyFromToday = true;
    s.setNavigationItems();
  } else {
    s.reservationsCountFromToday = false;
    s.reservationsUrgencyFromToday = false;
  }
  s.notify(area::floorPlan | area::reservations);
}

AppStateFloorPlan::ReservationPtr AppStateFloorPlan::getNextReservationForTable(const sales::GuestTable& table) const {
  if (!self().staffHasAccessToOnlineOrders()) return nullptr;
  const DateTime now = appClock().now();
  // The day is judged in the zone of the table's organization. It fits each reservation that
  // passes the loop's first test, as that demands the same organization.
  const std::optional<QString> zone = venueTimeZone(table.organizationId);
  ReservationPtr next;
  for (const ReservationPtr& r : _tableReservations) {
    // A table without an organization gets no reservation; testing that first also keeps the
    // dereference valid.
    if (r->tableId != table.id || !table.organizationId || r->organizationId != *table.organizationId) continue;
    if (!reservations::isAwaitingGuests(*r)) continue;
    if (!reservations::startsToday(*r, now, zone) || !reservations::hasNotEnded(*r, now)) continue;
    // The strict comparison keeps the first of equal starts: 19:00, 18:00 and another 18:00 give
    // the earlier listed 18:00.
    if (!next || r->startDateTime < next->startDateTime) next = r;
  }
  return next;
}

bool AppStateFloorPlan::reservationIsDue(const sales::Reservation& reservation) const {
  return reservations::reservationIsDue(reservation, appClock().now(), venueTimeZone(reservation.organizationId));
}

bool AppStateFloorPlan::canSeatReservation(const sales::Reservation& r) const {
  const AppStateModel& s = self();
  // Seating needs a terminal token, and a reservation without an id could not be named in the
  // request.
  if (!s.getTerminalToken() || !s.staffHasAccessToOnlineOrders() || !r.id) return false;
  if (s.getTerminalOrganization() != r.organizationId) return false;
  // A seated reservation is accepted as well, because seatReservation then fetches and opens its
  // check without building a new one.
  return reservations::isAwaitingGuests(r) || r.status == QLatin1String("seated");
}

AppStateFloorPlan::TablePtr AppStateFloorPlan::_tableOfCheck(const sales::Check& check) const {
  // An id settles the matter: if no table has it, the result is null and the names are not tried.
  if (check.tableId) return getTableById(*check.tableId);
  if (check.tableName) return getTableByNameAndHallName(*check.tableName, check.hallName.value_or(QString()));
  return nullptr;
}

AppStateFloorPlan::TableList AppStateFloorPlan::getFreeTablesForReservation(const sales::Reservation& r) const {
  std::vector<CheckPtr> open;
  // Filtered once up front, so that the loop over the tables meets only open checks of the
  // reservation's organization.
  for (const CheckPtr& c : self().getLocalChecks())
    if (c && c->organizationId == r.organizationId && !reservationCheckClosedOrDeleted(*c)) open.push_back(c);
  TableList free;
  for (const TablePtr& table : _tables) {
    if (!table || table->organizationId != r.organizationId) continue;
    // A table whose hall id leads nowhere is treated below like a table without a hall.
    const HallPtr hall = table->hallId ? getHallById(*table->hallId) : nullptr;
    bool taken = false;
    for (const CheckPtr& c : open) {
      // The id is tried first, then the name together with the hall. For table 5 in hall Bar, a
      // check for table 5 in hall Terrace does not count unless it carries this table's id.
      if (c->tableId == table->id) taken = true;
      else if (c->tableName == table->name) {
        // A table without a known hall matches a check without a hall name.
        taken = hall ? c->hallName == hall->name : !c->hallName;
      }
      // Leaving at the first hit is necessary: the name branch assigns its result, so a later
      // check from another hall could turn true back into false.
      if (taken) break;
    }
    if (!taken) free.push_back(table);
  }
  return free;
}

AppStateFloorPlan::CheckList AppStateFloorPlan::getChecksForReservation(const sales::Reservation& r) const {
  CheckList out;
  for (const CheckPtr& c : self().getLocalChecksByStaffId()) {
    if (!c || c->organizationId != r.organizationId) continue;
    // Checks with a missing or different schema version are not offered for seating.
    if (!c->schemaVersion || c->schemaVersion->toDouble() != sales::Check::currentSchemaVersion) continue;
    if (c->correctionCheck == true) continue;
    // A check may be free or already belong to this reservation; one tied to another reservation
    // is left out.
    if (c->reservationId && c->reservationId != r.id) continue;
    // Only a check at a known table of the same organization qualifies, since seatReservation
    // takes the table from the check.
    const TablePtr table = _tableOfCheck(*c);
    if (!table || table->organizationId != r.organizationId) continue;
    out.push_back(c);
  }
  return out;
}

QCoro::Task<std::optional<QString>> AppStateFloorPlan::seatReservation(ReservationPtr reservation, CheckPtr check,
                                                                      ReservationsRepositoryPtr repository,
                                                                      std::optional<QString> tableId) {
  AppStateModel& s = self();
  AppStateModel::Guard guard(s);
  // The reference stays valid over all waits because the shared pointer it comes from is a
  // parameter held in the coroutine frame.
  const sales::Reservation& r = *reservation;
  if (!canSeatReservation(r) || !s.getAuthenticatedStaffMember()) co_return seatingRefusedHere;
  // An existing check is examined itself; without one the question is whether a new check may be
  // created at all.
  const std::optional<checks::CheckIssue> issue = check ? s.getCheckIssue(*check) : s.getCheckCreationIssue();
  if (issue) co_return checks::checkIssueReasonMessage(*issue);
  if (!s.areShiftsForAllBusinessUnitsOpened()) co_return QStringLiteral("Сначала откройте кассовые смены.");
  if (r.isOrder() && check) co_return QStringLiteral("Для заказа создаётся отдельный чек.");

  // A table chosen by the caller takes precedence over the one in the reservation.
  const std::optional<QString> chosenTableId = tableId ? tableId : r.tableId;
  TablePtr table = chosenTableId ? getTableById(*chosenTableId) : nullptr;
  // A linked check counts as seated whatever the status says. The table tests and the building of
  // a check are then skipped, and toSend stays null in the request.
  const bool alreadySeated = r.status == QLatin1String("seated") || r.hasLinkedCheck();
  if (!r.isOrder() && !alreadySeated) {
    if (!check) {
      // Only a table picked by the caller must be known here. The reservation's own table may be
      // missing from the list; its stored table and hall names then serve for the comparison.
      if (tableId && (!table || table->organizationId != r.organizationId)) {
        co_return QStringLiteral("Стол недоступен. Выберите другой стол.");
      }
      if (!tableId && !r.tableId) co_return QStringLiteral("Выберите стол для посадки гостей.");
      const HallPtr hall = table && table->hallId ? getHallById(*table->hallId) : nullptr;
      const std::optional<QString> seatName = table ? std::optional<QString>(table->name) : r.tableName;
      const std::optional<QString> seatHall = hall ? std::optional<QString>(hall->name) : r.hallName;
      for (const CheckPtr& other : s.getLocalChecks()) {
        if (!other || other->organizationId != r.organizationId || reservationCheckClosedOrDeleted(*other)) continue;
        // A check that already belongs to this reservation does not make its own table occupied.
        if (other->reservationId && other->reservationId == r.id) continue;
        // Testing chosenTableId first keeps two missing ids from counting as the same table.
        const bool byId = chosenTableId && other->tableId == chosenTableId;
        const bool byName = seatName && other->tableName == seatName && reservationSameText(other->hallName, seatHall);
        if (byId || byName) co_return QStringLiteral("Стол занят. Выберите другой стол или открытый чек.");
      }
    } else {
      bool offered = false;
      // The offer is worked out again, as the check may have been closed or tied to another
      // reservation since the caller chose it. Technical names are compared because the objects
      // may differ.
      for (const CheckPtr& c : getChecksForReservation(r))
        if (c->checkTechnicalName == check->checkTechnicalName) offered = true;
      if (!offered) co_return QStringLiteral("Этот чек недоступен для посадки гостей.");
      // With an open check its own table counts, not the reservation's; a different table picked
      // by the caller is refused.
      table = _tableOfCheck(*check);
      if (tableId && (!table || table->id != *tableId)) {
        co_return QStringLiteral("Выбранный чек находится за другим столом.");
      }
    }
  }

  CheckPtr toSend;
  if (!alreadySeated) {
    if (check) {
      // Filled as a copy, so a refused or failed seating leaves the local check as it was.
      toSend = check->makeCopy();
    } else {
      AppStateCheckEditing::NewCheckOptions options;
      // A reservation without a guest count opens the check for one guest.
      options.guestsNumber = int(r.guestCount.value_or(1));
      options.doNotSave = true;
      options.doNotCreateServingsAndTablePersons = true;
      try {
        auto creating = s.createNewCheck(options);
        toSend = co_await std::move(creating);
      } catch (const checks::CheckBlockedException& blocked) {
        co_return blocked.userText();
      }
      // The state object is gone, so there is no text to show; the caller gets the same empty
      // answer as after a success.
      if (!guard) co_return std::nullopt;
    }
    std::optional<reservations::SeatingTable> seat;
    // An order gets no seat even when its reservation names a table.
    if (table && !r.isOrder()) {
      const HallPtr hall = table->hallId ? getHallById(*table->hallId) : nullptr;
      seat = reservations::SeatingTable{table->id, table->name, table->hallId,
                                        hall ? std::optional<QString>(hall->name) : std::nullopt};
    }
    try {
      reservations::fillSeatingCheck(*toSend, r, check != nullptr, seat);
    } catch (const std::exception& e) {
      debugLog(QStringLiteral("Could not read a reservation preorder: ") + QString::fromUtf8(e.what()));
      co_return QStringLiteral("Не удалось подтвердить посадку гостей. Проверьте связь и повторите попытку.");
    }
    // Asked again because filling has changed the check since the first test.
    if (const auto builtIssue = s.getCheckIssue(*toSend)) co_return checks::checkIssueReasonMessage(*builtIssue);
    // Goes one above the check's last number, 7 to 8, and a missing number becomes 1. The merge
    // below uses these numbers to tell which copy is newer.
    toSend->checkOperationNumber =
        sales::Number(qint64(toSend->checkOperationNumber ? toSend->checkOperationNumber->toInt() : 0) + 1);
  }

  const QString host = s.getCloudApiUrl();
  // Names the check the guests join; it stays empty when the check sent is a new one or when none
  // is sent.
  const std::optional<QString> boundName = check ? std::optional<QString>(check->checkTechnicalName) : std::nullopt;
  const std::optional<QString> staffId = s.getAuthenticatedStaffMember()->id;
  const std::optional<QString> sentTableId = table ? std::optional<QString>(table->id) : tableId;
  auto seating = repository->seatReservation(host, toSend, boundName, r.id.value_or(QString()), staffId, sentTableId);
  const std::optional<reservations::SeatAnswer> answer = co_await std::move(seating);
  if (!guard) co_return std::nullopt;
  // An answer without a check is a failure even if it carries no error text; the general message
  // then stands in.
  if (!answer || !answer->check) {
    if (answer && answer->error) co_return *answer->error;
    co_return QStringLiteral("Не удалось подтвердить посадку гостей. Проверьте связь и повторите попытку.");
  }

  CheckPtr seated = answer->check;
  const CheckPtr local = s.getLocalCheckByTechnicalName(seated->checkTechnicalName);
  auto operationNumber = [](const CheckPtr& c) { return c->checkOperationNumber ? c->checkOperationNumber->toDouble() : 0.0; };
  // The local copy wins if it is as new or newer: local 9 against answered 8 keeps the local
  // contents, local 7 takes the answer. A missing number counts as 0.
  if (local && operationNumber(local) >= operationNumber(seated)) {
    CheckPtr kept = local->makeCopy();
    // The kept copy may not know of the seating yet, so the link to the reservation is carried
    // over from the answer.
    kept->reservationId = seated->reservationId;
    seated = kept;
  }
  // Tested after the merge, so a check closed locally during the request is caught as well.
  if (reservationCheckClosedOrDeleted(*seated)) co_return QStringLiteral("Связанный чек уже закрыт или удалён.");
  // The guests are seated at this point, but the check belongs to a colleague. The text says so,
  // and the local checks, hall and table stay unchanged.
  if (seated->openedById != s.getAuthenticatedStaffMember()->id && !s.staffHasAccessToAllChecks()) {
    co_return QStringLiteral("Гости уже посажены. Чек открыт сотрудником ") + seated->openedBy.value_or(QString()) +
              QStringLiteral(".");
  }
  s.addToTerminalLocalChecks(seated);
  const TablePtr seatedTable = _tableOfCheck(*seated);
  HallPtr hall;
  if (seatedTable && seatedTable->hallId) hall = getHallById(*seatedTable->hallId);
  // If the table is unknown or its hall is not found, the hall id in the check itself is tried.
  if (!hall && seated->hallId) hall = getHallById(*seated->hallId);
  // Without a hall or table these calls clear the current ones, so nothing from an earlier
  // selection remains beside the new check.
  setCurrentHall(hall);
  setCurrentTable(seatedTable);
  {
    auto making = s.setCurrentCheck(seated);
    co_await std::move(making);
  }
  if (!guard) co_return std::nullopt;
  // With no serving to select, the numbers chosen in the previous check must not carry over to
  // this one.
  if (seated->servings.empty() || !seated->servings.front()) {
    s.setSelectedServingNumber(std::nullopt);
    s.setSelectedTablePersonNumber(std::nullopt);
  } else {
    const auto& first = *seated->servings.front();
    s.setSelectedServingNumber(first.servingNumber.toDouble());
    const bool hasPerson = first.tablePersonsNumbers && !first.tablePersonsNumbers->empty();
    s.setSelectedTablePersonNumber(hasPerson ? std::optional<double>(first.tablePersonsNumbers->front().toDouble())
                                             : std::nullopt);
  }
  try {
    // Loads the tables anew so that their marks include the check just added.
    auto tables = loadTables(s.getCloudInformation());
    co_await std::move(tables);
    if (!guard) co_return std::nullopt;
    auto reload = loadTableReservations();
    co_await std::move(reload);
  } catch (...) {
    // A failed reload is only logged: the guests are seated, and an error text here would present
    // the seating as failed.
    debugLog(QStringLiteral("Could not reload the floor plan after a seating: ") + errorText(std::current_exception()));
  }
  if (!guard) co_return std::nullopt;
  const auto& tabs = s.getNavigationItemsFiltered();
  // The tab is looked up by name, as its position depends on which tabs pass the filter. If none
  // matches, the current tab stays.
  for (size_t i = 0; i < tabs.size(); ++i) {
    if (tabs[i].name == u"Касса") {  // not QLatin1String: the name is Cyrillic
      s.setCurrentTabIndex(int(i));
      break;
    }
  }
  co_return std::nullopt;
}

}  // namespace zelmora
