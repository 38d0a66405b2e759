/*
 * Keeps a terminal's reservations in a local store box and turns local changes into queued
 * operations plus updated records. Reads first put the results of queued operations back into the
 * box, then decode it and let a linked local check override the reservation's status. Changes load
 * the reservation through that same path, test it, build a full record and hand it to one save
 * routine, which queues before it stores. Synchronisation pages through the server's records and
 * replaces a stored one only when the server lists the operations already applied to it. The box,
 * the queue and the local checks can change during a co_await, so the session or the state's
 * liveness is tested again after waits.
 */
#include "state/reservations/terminal_reservations_repository.h"

#include "records/check.h"
#include "records/guest_hall.h"
#include "records/guest_table.h"
#include "records/organization.h"
#include "records/pending_operation.h"
#include "records/reservation.h"
#include "records/staff_member.h"
#include "services/cloud/interceptor_http_client.h"
#include "services/cloud/local_http.h"
#include "records/printer_device.h"
#include "services/store/store.h"
#include "utils/sales_report_time.h"
#include "state/app_state_model.h"
#include "utils/clock.h"
#include "utils/async_lock.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"
#include "utils/technical_name.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QHash>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <map>
#include <set>

namespace zelmora::reservations {

namespace {

// Answers both a reservation of another organization and a missing orders right, so the text alone
// does not tell which test refused.
const QString unavailableText = QStringLiteral("Бронирование недоступно.");

// A missing status equals none of the three, so such a reservation counts as unfinished: it still
// blocks its table and is listed outside the archive.
bool isFinishedStatus(const std::optional<QString>& status) {
  return status == QLatin1String("completed") || status == QLatin1String("cancelled") ||
         status == QLatin1String("no_show");
}

// Editing, cancelling and changing the preorder all pass through this test. A seated reservation
// fails it, and so does one that still has a linked check.
bool isOpenForChanges(const sales::Reservation& r) {
  return (r.status == QLatin1String("draft") || r.status == QLatin1String("confirmed")) && !r.hasLinkedCheck();
}

// The null reservation is what marks a refusal: answerMap looks at it first and only then at the
// status and text.
ReservationAnswer refusalAnswer(int status, const QString& text) { return ReservationAnswer{nullptr, text, status}; }

Json refusalMap(int status, const QString& text) { return Json{{"statusCode", status}, {"error", u8(text)}}; }

// A present reservation gives 200 whatever status the answer carries. A refusal without a status
// becomes 400, and one without a text gets an empty string.
Json answerMap(const ReservationAnswer& answer) {
  if (answer.reservation) return Json{{"statusCode", 200}, {"reservation", answer.reservation->toJson()}};
  return refusalMap(answer.statusCode.value_or(400), answer.error.value_or(QString()));
}

// A JSON value copied through its text: nothing of the original is shared.
Json deepCopy(const Json& value) { return parseJson(jsonText(value)); }

// A missing key or a non-array gives an empty list and items that are not strings are dropped, so
// callers can append at once. For example ["a", 5, "b"] gives a and b.
QStringList textList(const Json& record, const char* key) {
  QStringList out;
  const auto it = record.find(key);
  if (it == record.end() || !it->is_array()) return out;
  for (const Json& item : *it)
    if (item.is_string()) out.push_back(qs(item.get<std::string>()));
  return out;
}

Json jsonTextList(const QStringList& list) {
  Json out = Json::array();
  for (const QString& item : list) out.push_back(u8(item));
  return out;
}

// The decoded records of a box, by key, for as long as the same value is stored.
struct DecodedReservation {
  // Holding the value keeps its entries alive, so their address cannot be reused by a newer value
  // while _readStoredReservations compares addresses.
  std::optional<store::Value> held;
  // Must stay equal to the held value: a status taken from a check is applied to a copy of this
  // record, not to this one.
  Json record;
  // Null when decoding failed. Reads hand out this same object for as long as the stored value
  // stays, so a receiver that wants to change it has to copy it first.
  std::shared_ptr<sales::Reservation> reservation;
  // Remembers a failed decode, so the record is skipped on later reads without another attempt
  // until a different value is stored.
  std::optional<QString> readError;
  std::optional<QString> linkedName;  // `checkTechnicalName`, else `previousCheckTechnicalName`
  quint64 pass = 0;                   // the last read that found it stored
};
using DecodedReservations = QHash<QString, DecodedReservation>;

// A box seen for the first time gets an empty cache. References into a std::map stay valid when
// other boxes are added, so a reader can keep the result while it works.
DecodedReservations& decodedReservationsOf(const store::Box* box) {
  static std::map<const store::Box*, DecodedReservations> all;
  return all[box];
}

// A missing number counts as 0, so a check without one ranks below any check with a positive
// number.
qint64 operationNumberOf(const std::optional<sales::Number>& number) {
  return number ? qint64(number->toDouble()) : 0;
}

}  // namespace

// _stateAlive watches the object _state refers to. Coroutines can outlast that object, so it is
// tested after a wait, before _state is used.
TerminalReservationsRepository::TerminalReservationsRepository(AppStateModel& state)
    : _state(state), _stateAlive(state) {}

// There is no session while the prefix or organization is empty or the terminal token is missing.
// The staff token is captured but may be absent.
std::optional<TerminalReservationsRepository::ReadSession> TerminalReservationsRepository::_readSession() const {
  const std::optional<QString> prefix = _state.getCloudPrefix();
  const std::optional<QString> organization = _state.getTerminalOrganization();
  const std::optional<QString> terminalToken = _state.getTerminalToken();
  if (!prefix || prefix->isEmpty() || !organization || organization->isEmpty() || !terminalToken) return std::nullopt;
  return ReadSession{*prefix, *organization, _state.getStaffToken(), terminalToken, _state.catalogGeneration()};
}

// Compares the snapshot taken when a coroutine started with a fresh one. On false the caller
// stops, because scope() could by now build keys for another organization. Liveness comes first
// since _readSession uses _state.
bool TerminalReservationsRepository::_current(const ReadSession& session) const {
  if (!_stateAlive) return false;
  const std::optional<ReadSession> now = _readSession();
  return now && *now == session;
}

// Prefix of the box keys: cloud prefix "demo", organization "5" and reservation "ab" give
// "demo_5_ab". The closing underscore keeps a startsWith test for organization "5" from matching
// the keys of "51".
QString TerminalReservationsRepository::scope() const {
  return _state.getCloudPrefix().value_or(QString()) + u'_' + _state.getTerminalOrganization().value_or(QString()) +
         u'_';
}

// Returns the box at once when it is already open and waits for the opening otherwise. Without a
// store it throws, and the exception reaches the caller at its co_await.
QCoro::Task<store::Box*> TerminalReservationsRepository::openBox() {
  store::Store* st = store::Store::instance();
  if (!st) throw std::runtime_error("no local store");
  if (store::Box* box = st->box(QString::fromLatin1(store::boxes::reservations)); box && box->isOpen()) co_return box;
  auto opening = st->openBox(QString::fromLatin1(store::boxes::reservations));
  co_return co_await std::move(opening);
}

// With no organization set, or an empty one, no reservation counts as own, not even one whose own
// organization is empty.
bool TerminalReservationsRepository::_isOwn(const sales::Reservation& r) const {
  const std::optional<QString> organization = _state.getTerminalOrganization();
  return organization && !organization->isEmpty() && r.organizationId == *organization;
}

bool TerminalReservationsRepository::_ordersAccess() const { return _state.staffHasAccessToOnlineOrders(); }

bool TerminalReservationsRepository::_allOrganizations() const {
  return _state.terminalCanEditAvailabilityForAllOrganizations();
}

// Wider than _allOrganizations: the right to grab orders is enough to look up or list reservations
// of other organizations, while changing them needs the other right.
bool TerminalReservationsRepository::_canReadOtherOrganizations() const {
  return _state.terminalCanEditAvailabilityForAllOrganizations() || _state.terminalCanGrabOrdersFromAllOrganizations();
}

// Builds a complete record from the typed reservation instead of patching the stored one.
// Organization, table and hall names are looked up again at each call, so they follow the current
// catalogue and become null when nothing is found. An order gets no end time, guest count or
// table.
Json TerminalReservationsRepository::reservationData(const sales::Reservation& r) const {
  Json record = r.toJson();
  // Keys only the server writes stay with the server's record.
  record.erase("previousCheckTechnicalName");
  // Without this key _readStoredReservations takes the record's number as 0, so after a local save
  // a linked check numbered 0 or higher can decide the status.
  record.erase("lastCheckOperationNumber");
  const bool order = r.isOrder();
  if (order || !r.endDateTime) record["endDateTime"] = nullptr;
  if (order) {
    record["guestCount"] = nullptr;
    record["tableId"] = nullptr;
  }
  record["cloudPrefix"] = _state.getCloudPrefix() ? Json(u8(*_state.getCloudPrefix())) : Json(nullptr);
  const auto organization = _state.getOrganizationById(r.organizationId);
  record["organizationName"] = organization ? Json(u8(organization->spotName)) : Json(nullptr);
  // An unknown organization or an empty zone falls back to UTC, so the record holds a zone name in
  // every case.
  record["timezone"] = u8(organization && organization->timezone && !organization->timezone->isEmpty()
                              ? *organization->timezone
                              : QStringLiteral("UTC"));
  // For an order the lookup is skipped even if a tableId is set, which also leaves the table name,
  // hall id and hall name below null.
  const auto table = !order && r.tableId ? _state.getTableById(*r.tableId) : nullptr;
  const auto hall = table && table->hallId ? _state.getHallById(*table->hallId) : nullptr;
  record["tableName"] = table ? Json(u8(table->name)) : Json(nullptr);
  record["hallId"] = table && table->hallId ? Json(u8(*table->hallId)) : Json(nullptr);
  record["hallName"] = hall ? Json(u8(hall->name)) : Json(nullptr);
  return record;
}

// An order is not served at a table, so its preorder loses table mode, servings, and the serving
// and person numbers of its lines. A preorder that is missing or not an object is left alone.
// Callers run this after they have put the final preorder into the record.
void TerminalReservationsRepository::normaliseOrderPreorder(Json& record) {
  const auto it = record.find("preorder");
  if (it == record.end() || !it->is_object()) return;
  // The changes go into a copy that is moved back at the end. The iterator stays valid until then
  // because no key of the record itself is added or removed.
  Json preorder = deepCopy(*it);
  preorder["tableMode"] = false;
  preorder["servings"] = Json::array();
  const auto lines = preorder.find("productsOrdered");
  if (lines != preorder.end() && lines->is_array()) {
    for (Json& line : *lines) {
      if (!line.is_object()) continue;
      line["servingNumber"] = nullptr;
      line["tablePersonNumber"] = nullptr;
    }
  }
  *it = std::move(preorder);
}

// Used when a reservation is cancelled, marked as no-show or seated; creation sets its status
// without this stamp. A null name means that no staff member was signed in. The time is UTC.
void TerminalReservationsRepository::_stampStatusChange(Json& record) const {
  const auto& staff = _state.getAuthenticatedStaffMember();
  record["statusChangedStaffName"] = staff ? Json(u8(staff->name)) : Json(nullptr);
  record["statusChangedDateTime"] = u8(appClock().nowUtc().toIso8601());
}

QCoro::Task<std::vector<TerminalReservationsRepository::ReservationPtr>>
TerminalReservationsRepository::localReservations() {
  const std::optional<ReadSession> session = _readSession();
  if (!session) co_return {};
  // Restoring comes before reading, so a change that was queued but not yet written to the box is
  // part of the result.
  auto restoring = restorePendingReservations();
  co_await std::move(restoring);
  // The session may have changed during the restore. An empty list is returned then, rather than
  // records read under another organization's keys.
  if (!_current(*session)) co_return {};
  auto reading = _readStoredReservations(*session);
  co_return co_await std::move(reading);
}

// Decodes the records of the current scope and applies linked checks to them. After the box is
// open there is no further co_await, so the peeked pointers and the reference into the cache stay
// valid through the loop.
QCoro::Task<std::vector<TerminalReservationsRepository::ReservationPtr>>
TerminalReservationsRepository::_readStoredReservations(ReadSession session) {
  std::vector<ReservationPtr> out;
  if (!_current(session)) co_return out;
  const QString keyScope = scope();
  auto opening = openBox();
  store::Box* box = co_await std::move(opening);
  if (!_current(session)) co_return {};
  DecodedReservations& decoded = decodedReservationsOf(box);
  static quint64 passes = 0;
  // Each read takes a new number and marks the entries it meets. The loop at the end drops entries
  // of this scope that still carry an older number.
  const quint64 pass = ++passes;
  for (const store::Key& key : box->keys()) {
    // Integer keys and keys of other organizations share the box and are passed over.
    if (key.isInt() || !key.text().startsWith(keyScope)) continue;
    const store::Value* value = box->peek(key);
    if (!value || !value->isMap()) continue;
    // A stored value is never changed in place: while the same one is
    // stored, its decoded form still holds.
    DecodedReservation& entry = decoded[key.text()];
    entry.pass = pass;
    // Compares the address of the entries, not their content. This is enough because the cached
    // copy keeps its entries alive, and it spares decoding unchanged records on every read.
    if (!entry.held || &entry.held->entries() != &value->entries()) {
      entry.held = *value;
      entry.record = value->toJson();
      entry.reservation.reset();
      entry.readError.reset();
      entry.linkedName = json::optString(entry.record, "checkTechnicalName");
      // The earlier name lets a reservation whose check was deleted, and which is confirmed again,
      // still find that check.
      if (!entry.linkedName) entry.linkedName = json::optString(entry.record, "previousCheckTechnicalName");
      try {
        entry.reservation = sales::Reservation::fromJson(entry.record, json::optString(entry.record, "_id"));
      } catch (...) {
        entry.readError = errorText(std::current_exception());
      }
    }
    // One unreadable record is logged and left out, and the others are still returned.
    if (entry.readError) {
      debugLog(QStringLiteral("Could not read reservation ") + key.text() + QStringLiteral(": ") + *entry.readError);
      continue;
    }
    const Json& storedRecord = entry.record;
    const std::optional<QString>& linkedName = entry.linkedName;
    // Without a linked check on this terminal the record's own status stands, and the cached
    // object is returned as it is.
    if (!linkedName || !_state.getLocalCheckByTechnicalName(linkedName)) {
      out.push_back(entry.reservation);
      continue;
    }
    // A copy, because the changes below depend on the check's present state. Written into the
    // cache, they would outlive a later change of the check.
    Json record = storedRecord;
    // The linked check decides the status while its number is not behind the record's; its deletion on this
    // terminal is final and followed at once, whatever the server has taken of it.
    const std::shared_ptr<sales::Check> check = _state.getLocalCheckByTechnicalName(linkedName);
    {
      // A record without a number counts as 0, so a check's number is then no obstacle unless it
      // is negative.
      const qint64 recordNumber = record.contains("lastCheckOperationNumber") &&
                                          record["lastCheckOperationNumber"].is_number()
                                      ? record["lastCheckOperationNumber"].get<qint64>()
                                      : 0;
      const std::optional<QString> status = json::optString(record, "status");
      // Only these statuses may be changed by a check. A draft, a cancelled or a no-show
      // reservation keeps its status, and a confirmed one follows a check only if it had one
      // before.
      const bool follows = status == QLatin1String("seated") || status == QLatin1String("completed") ||
                           (status == QLatin1String("confirmed") && json::optString(record, "previousCheckTechnicalName"));
      // Holds only for the check the record names at present. A deleted check found through the
      // earlier name still has to pass the number test.
      const bool deletedHere = check->deleted == true && json::optString(record, "checkTechnicalName") == linkedName;
      // With record number 5, an open check numbered 4 is ignored and a closed one numbered 5
      // gives "completed". A deleted check numbered 4 that the record still names gives
      // "confirmed". In all cases the check must also point back to this reservation.
      if ((deletedHere || operationNumberOf(check->checkOperationNumber) >= recordNumber) &&
          check->reservationId == json::optString(record, "_id") && follows) {
        if (check->deleted == true) {
          // Deleting the check frees the reservation: with status "confirmed" and no check name it
          // can be edited or seated again.
          record["status"] = "confirmed";
          record["checkTechnicalName"] = nullptr;
          record["checkHumanName"] = nullptr;
        } else {
          record["status"] = check->closedDateTime ? "completed" : "seated";
          record["checkTechnicalName"] = u8(check->checkTechnicalName);
          record["checkHumanName"] = u8(check->checkHumanName);
        }
      }
    }
    try {
      ReservationPtr reservation = sales::Reservation::fromJson(record, json::optString(record, "_id"));
      // Prepayments are taken from the linked check even where its status was not, for example
      // because its number is behind the record's.
      reservation = reservation->applyCheckPrepayments(*check);
      out.push_back(std::move(reservation));
    } catch (...) {
      debugLog(QStringLiteral("Could not read reservation ") + key.text() + QStringLiteral(": ") +
               errorText(std::current_exception()));
    }
  }
  // Records deleted since the last read.
  for (auto it = decoded.begin(); it != decoded.end();) {
    // Entries of another scope were not visited in this pass, so their old number says nothing
    // about them and they stay. erase already returns the next iterator, hence the step in the
    // other branch.
    if (it.value().pass != pass && it.key().startsWith(keyScope)) it = decoded.erase(it);
    else ++it;
  }
  co_return out;
}

// Returns the text of the first rule that fails, or nothing when the reservation is acceptable.
// The tests for the table come last, and `current` has to be a fresh list for the overlap test to
// mean anything.
std::optional<QString> TerminalReservationsRepository::validateReservationAgainst(
    const sales::Reservation& r, const std::vector<ReservationPtr>& current) const {
  if (!_isOwn(r) || !_ordersAccess()) return unavailableText;
  if (r.type != QLatin1String("reservation") && r.type != QLatin1String("order")) {
    return QStringLiteral("Некорректный тип бронирования.");
  }
  // Orders hold no table and need no end time, so the remaining tests do not apply to them.
  if (r.isOrder()) return std::nullopt;
  if (!r.endDateTime || !(*r.endDateTime > r.startDateTime)) {
    return QStringLiteral("Конец бронирования должен быть позже начала.");
  }
  if (!r.tableId) return std::nullopt;
  const auto table = _state.getTableById(*r.tableId);
  if (!table || table->organizationId != r.organizationId) return QStringLiteral("Стол недоступен. Выберите другой стол.");
  for (const ReservationPtr& other : current) {
    // Skipping the same id lets an edited reservation overlap its own stored version. Finished
    // reservations no longer hold their table.
    if (!other || other->id == r.id || other->tableId != r.tableId || isFinishedStatus(other->status)) continue;
    if (!other->endDateTime) continue;
    // Touching times do not clash. Against a stored 18:00 to 20:00, a new 20:00 to 22:00 passes
    // because 20:00 is not later than 20:00, while 19:30 to 21:00 is refused.
    if (other->startDateTime < *r.endDateTime && *other->endDateTime > r.startDateTime) {
      return QStringLiteral("На выбранное время стол уже забронирован. Выберите другой стол или время.");
    }
  }
  return std::nullopt;
}

// Reads the list again for every call, so reservations stored or restored since the caller's own
// read count too. The pointer must not be null.
QCoro::Task<std::optional<QString>> TerminalReservationsRepository::validateReservation(ReservationPtr reservation) {
  auto reading = localReservations();
  const std::vector<ReservationPtr> current = co_await std::move(reading);
  if (!_stateAlive) co_return unavailableText;
  co_return validateReservationAgainst(*reservation, current);
}

// Common last step of the local changes. The operation is queued before the record is written: if
// the work stops in between, restorePendingReservations writes the queued result into the box. In
// the opposite order a changed record could be left with no operation to deliver it. `record` must
// already carry its `_id`.
QCoro::Task<ReservationAnswer> TerminalReservationsRepository::saveOperation(QString type, Json data, Json record) {
  auto opening = openBox();
  store::Box* box = co_await std::move(opening);
  if (!_stateAlive) throw std::runtime_error("the state object is gone");
  const QString id = qs(record.value("_id", std::string()));
  const QString key = scope() + id;
  const auto& staff = _state.getAuthenticatedStaffMember();
  Json operationData = data;
  // restorePendingReservations finds the record again by this id, together with the prefix and
  // organization set below. An operation without them is skipped there.
  operationData["reservationId"] = u8(id);
  operationData["cloudPrefix"] = _state.getCloudPrefix() ? Json(u8(*_state.getCloudPrefix())) : Json(nullptr);
  operationData["organizationId"] =
      _state.getTerminalOrganization() ? Json(u8(*_state.getTerminalOrganization())) : Json(nullptr);
  operationData["staffId"] = staff ? Json(u8(staff->id)) : Json(nullptr);
  operationData["staffName"] = staff ? Json(u8(staff->name)) : Json(nullptr);

  // Points into `data`, which stays intact because operationData is a copy of it. Seating is the
  // change that passes a check; for the others the check's name is empty and its number 0.
  const Json* check = data.contains("check") && data["check"].is_object() ? &data["check"] : nullptr;
  std::optional<sales::Number> checkNumber = sales::Number(qint64(0));
  if (check && check->contains("checkOperationNumber") && (*check)["checkOperationNumber"].is_number()) {
    checkNumber = sales::Number::fromJson((*check)["checkOperationNumber"]);
  }
  // Created with an empty object first: the record has to list the operation's name, and that name
  // exists only after this call. The data is attached once both lists are complete.
  PendingOperation operation = PendingOperation::generateNewPendingOperationV3(
      check ? json::optString(*check, "checkHumanName") : std::nullopt, checkNumber,
      json::optString(data, "checkTechnicalName"), Json::object(), _state.getTerminalId(), type,
      json::optString(data, "shiftTechnicalName"));

  // Both lists name the new operation before it is queued: the queued record shows it too.
  QStringList pending = textList(box->getJson(key), "_pendingOperations");
  // The pending names come from the box, so operations still waiting stay listed. The applied
  // names continue the list in the caller's record.
  pending.push_back(operation.operationTechnicalName);
  QStringList applied = textList(record, "appliedOperations");
  applied.push_back(operation.operationTechnicalName);
  record["_pendingOperations"] = jsonTextList(pending);
  record["appliedOperations"] = jsonTextList(applied);
  // Creating and updating put their record into the data before this operation was named, so it is
  // replaced by the finished one.
  if (operationData.contains("reservation")) operationData["reservation"] = record;
  // This full record is what a restore writes back, whichever kind of change was queued.
  operationData["resultReservation"] = record;
  operation.operationData = std::make_shared<const Json>(std::move(operationData));

  // Waiting here keeps the order of the two writes: the box is not touched until queueing has
  // finished, and an exception leaves the record as it was.
  auto queueing = _state.addToPendingOperationsDurable(operation);
  co_await std::move(queueing);
  if (saveStepHook) saveStepHook(QStringLiteral("queued"));
  auto writing = box->safePut(key, store::Value::fromJson(record));
  co_await std::move(writing);
  if (saveStepHook) saveStepHook(QStringLiteral("stored"));
  // The answer is decoded from the record just written, so it includes the new operation and the
  // names looked up for it.
  co_return ReservationAnswer{sales::Reservation::fromJson(record, id), std::nullopt, 200};
}

// Null stands for not found, refused or a state object that is gone. The result may belong to
// another organization if the terminal can read those, so callers test _isOwn themselves.
QCoro::Task<TerminalReservationsRepository::ReservationPtr> TerminalReservationsRepository::_storedReservation(
    QString host, QString reservationId) {
  auto loading = loadReservationById(std::move(host), std::move(reservationId));
  const std::optional<ReservationAnswer> answer = co_await std::move(loading);
  if (!_stateAlive || !answer) co_return ReservationPtr();
  co_return answer->reservation;
}

// An own reservation is stored and queued here, while one for another organization goes to the
// base class if the rights allow it. An empty result, as opposed to a refusal, means that the
// state object was gone after the wait.
QCoro::Task<std::optional<ReservationAnswer>> TerminalReservationsRepository::createReservation(
    QString host, ReservationPtr reservation) {
  if (!reservation) co_return refusalAnswer(400, QStringLiteral("Некорректный тип бронирования."));
  const bool own = _isOwn(*reservation);
  // This path neither queues an operation nor writes to the box.
  if (!own && _allOrganizations() && _ordersAccess()) {
    auto passing = ReservationsRepository::createReservation(host, reservation);
    co_return co_await std::move(passing);
  }
  if (!own || !_ordersAccess()) co_return refusalAnswer(403, unavailableText);

  auto reading = localReservations();
  const std::vector<ReservationPtr> current = co_await std::move(reading);
  if (!_stateAlive) co_return std::nullopt;
  // A repeated submission answers the first result.
  if (reservation->reservationTechnicalName) {
    // The comparison uses reservationTechnicalName because a new reservation may have no id yet.
    // It has to come before validation, where a repeated table reservation would clash with its
    // own first copy.
    for (const ReservationPtr& r : current)
      if (r->reservationTechnicalName == reservation->reservationTechnicalName) co_return ReservationAnswer{r, std::nullopt, 200};
  }
  if (const auto reason = validateReservationAgainst(*reservation, current)) co_return refusalAnswer(400, *reason);

  // An id supplied by the caller is kept. Otherwise the 32 hex digits of a UUID without dashes are
  // cut to 24.
  const QString id = reservation->id && !reservation->id->isEmpty()
                         ? *reservation->id
                         : uuidV4().remove(u'-').left(24).toLower();
  Json record = reservationData(*reservation);
  record["_id"] = u8(id);
  // A new reservation starts without prepayments and without a number, whatever the caller had
  // filled in.
  record["prepayments"] = nullptr;
  record["availablePrepaymentCents"] = nullptr;
  record["reservationNumber"] = nullptr;
  if (reservation->isOrder()) normaliseOrderPreorder(record);
  // Set regardless of the status passed in, so a reservation sent as a draft is stored as
  // confirmed.
  record["status"] = "confirmed";
  Json data{{"reservation", record}};
  auto saving = saveOperation(QStringLiteral("CREATE_RESERVATION"), std::move(data), std::move(record));
  co_return co_await std::move(saving);
}

// Own reservations are edited locally and queued. If either the stored or the new form belongs to
// another organization and the rights allow it, the base class makes the change and the box
// follows its answer.
QCoro::Task<std::optional<ReservationAnswer>> TerminalReservationsRepository::updateReservation(
    QString host, ReservationPtr reservation) {
  if (!reservation || !reservation->id) co_return refusalAnswer(400, QStringLiteral("Бронирование уже изменено."));
  auto reading = _storedReservation(host, *reservation->id);
  const ReservationPtr stored = co_await std::move(reading);
  // The stored state decides, not the caller's copy, so an edit begun before the guests were
  // seated is refused.
  if (!stored || !isOpenForChanges(*stored)) co_return refusalAnswer(400, QStringLiteral("Бронирование уже изменено."));

  if ((!_isOwn(*stored) || !_isOwn(*reservation)) && _allOrganizations() && _ordersAccess()) {
    // Taken before the waits, so the key still belongs to the organization that was current when
    // the change was sent.
    const QString keyScope = scope();
    auto passing = ReservationsRepository::updateReservation(host, reservation);
    const std::optional<ReservationAnswer> answer = co_await std::move(passing);
    if (answer && answer->reservation && answer->reservation->id) {
      auto opening = openBox();
      store::Box* box = co_await std::move(opening);
      const QString key = keyScope + *answer->reservation->id;
      // A reservation moved to another organization leaves the store.
      if (_isOwn(*answer->reservation)) {
        // The base class has already answered with the changed reservation, so it is stored as
        // received and no operation is queued.
        auto writing = box->safePut(key, store::Value::fromJson(answer->reservation->toJson()));
        co_await std::move(writing);
      } else {
        auto deleting = box->safeDelete(key);
        co_await std::move(deleting);
      }
    }
    co_return answer;
  }
  if (!_isOwn(*stored)) co_return refusalAnswer(403, unavailableText);

  // The new form is tested, so this also refuses a move to another organization when the rights
  // for the branch above are missing.
  auto validating = validateReservation(reservation);
  if (const auto reason = co_await std::move(validating)) co_return refusalAnswer(400, *reason);

  // An edit changes neither status, prepayments, preorder nor number.
  Json record = reservationData(*reservation);
  const Json before = stored->toJson();
  record["status"] = before["status"];
  record["prepayments"] = before["prepayments"];
  // Calculated from the stored reservation, so it fits the prepayments kept above rather than
  // anything in the edited copy.
  const std::optional<qint64> available = stored->availablePrepaymentCents();
  record["availablePrepaymentCents"] = available ? Json(*available) : Json(nullptr);
  record["preorder"] = deepCopy(before["preorder"]);
  // Has to follow the line that brings back the stored preorder: if the type was changed to an
  // order, that preorder may still hold servings and person numbers.
  if (reservation->isOrder()) normaliseOrderPreorder(record);
  record["reservationNumber"] = before["reservationNumber"];
  // Earlier names must survive an edit. Synchronisation compares this list with the server's, and
  // a lost name would let a server record without that change replace this one.
  record["appliedOperations"] = before["appliedOperations"];
  Json data{{"reservation", record}};
  auto saving = saveOperation(QStringLiteral("UPDATE_RESERVATION"), std::move(data), std::move(record));
  co_return co_await std::move(saving);
}

QCoro::Task<std::optional<Json>> TerminalReservationsRepository::changeReservationStatus(QString host,
                                                                                        QString reservationId,
                                                                                        QString status) {
  // Like every other change, a status change needs the orders right.
  if (!_ordersAccess()) co_return refusalMap(403, unavailableText);
  auto reading = _storedReservation(host, reservationId);
  const ReservationPtr stored = co_await std::move(reading);
  // Cancelling and no-show are the two statuses accepted here. "seated" is set by seatReservation,
  // and "completed" is derived from a closed check when the record is read.
  if (!stored || !_isOwn(*stored) || !isOpenForChanges(*stored) ||
      (status != QLatin1String("cancelled") && status != QLatin1String("no_show"))) {
    co_return refusalMap(400, QStringLiteral("Статус бронирования уже изменён."));
  }
  Json record = reservationData(*stored);
  record["status"] = u8(status);
  _stampStatusChange(record);
  // The operation's own data holds just the status. saveOperation adds the whole record as the
  // result, which a restore needs.
  auto saving = saveOperation(QStringLiteral("CHANGE_RESERVATION_STATUS"), Json{{"status", u8(status)}},
                              std::move(record));
  const ReservationAnswer answer = co_await std::move(saving);
  co_return answerMap(answer);
}

// Replaces the whole preorder. Reservations of other organizations go to the base class before the
// tests for own ones, since those would refuse them.
QCoro::Task<std::optional<PreorderAnswer>> TerminalReservationsRepository::updateReservationPreorder(
    QString host, Json preorder, QString reservationId) {
  auto reading = _storedReservation(host, reservationId);
  const ReservationPtr stored = co_await std::move(reading);
  if (stored && !_isOwn(*stored) && _allOrganizations() && _ordersAccess()) {
    auto passing = ReservationsRepository::updateReservationPreorder(host, preorder, reservationId);
    co_return co_await std::move(passing);
  }
  if (!stored || !_isOwn(*stored) || !_ordersAccess() || !isOpenForChanges(*stored)) {
    co_return refusalAnswer(400, QStringLiteral("Предзаказ уже недоступен для изменения."));
  }
  Json record = reservationData(*stored);
  record["preorder"] = deepCopy(preorder);
  if (stored->isOrder()) normaliseOrderPreorder(record);
  // Taken from the record after the adjustment for orders, so the operation and the stored record
  // hold the same preorder.
  Json data{{"preorder", record["preorder"]}};
  auto saving = saveOperation(QStringLiteral("UPDATE_RESERVATION_PREORDER"), std::move(data), std::move(record));
  co_return co_await std::move(saving);
}

// Queues a print operation without changing the status. isOpenForChanges is not asked, so the
// preorder of a seated or finished reservation can be printed too, provided it has at least one
// line.
QCoro::Task<Json> TerminalReservationsRepository::recordReservationPrinting(QString host, QString reservationId,
                                                                           QString printType) {
  auto reading = _storedReservation(host, reservationId);
  const ReservationPtr stored = co_await std::move(reading);
  const bool knownType = printType == QLatin1String("PRINT_RESERVATION_PREORDER") ||
                         printType == QLatin1String("PRINT_RESERVATION_PRECHECK");
  const Json* lines = stored && stored->preorder && stored->preorder->is_object() && stored->preorder->contains("productsOrdered")
                          ? &(*stored->preorder)["productsOrdered"]
                          : nullptr;
  if (!stored || !_isOwn(*stored) || !_ordersAccess() || !knownType || !lines || !lines->is_array() || lines->empty()) {
    co_return refusalMap(400, QStringLiteral("Предзаказ недоступен для печати."));
  }
  Json record = reservationData(*stored);
  Json data{{"preorder", record["preorder"]}};
  // The caller's text becomes the operation type, which is why the two known values are tested
  // above.
  auto saving = saveOperation(printType, std::move(data), std::move(record));
  const ReservationAnswer answer = co_await std::move(saving);
  co_return answerMap(answer);
}

// Own stored reservations are searched first, with queued changes and linked checks already
// applied. The base class is asked only if nothing matches and the terminal may read other
// organizations; otherwise the answer is 404.
QCoro::Task<std::optional<ReservationAnswer>> TerminalReservationsRepository::loadReservationById(
    QString host, QString reservationId) {
  auto reading = localReservations();
  const std::vector<ReservationPtr> current = co_await std::move(reading);
  for (const ReservationPtr& r : current)
    if (r->id == reservationId) co_return ReservationAnswer{r, std::nullopt, std::nullopt};
  if (_canReadOtherOrganizations()) {
    auto passing = ReservationsRepository::loadReservationById(host, reservationId);
    co_return co_await std::move(passing);
  }
  co_return refusalAnswer(404, QStringLiteral("Бронирование не найдено или недоступно."));
}

// Turns an open reservation into a seated one by linking a check to it. The check is a local one
// found by name, a new one from the caller, or the caller's version of a local one. The steps work
// on copies, and the local checks change only after the operation and the record are saved.
QCoro::Task<std::optional<SeatAnswer>> TerminalReservationsRepository::seatReservation(
    QString host, std::shared_ptr<sales::Check> check, std::optional<QString> checkTechnicalName,
    QString reservationId, std::optional<QString>, std::optional<QString> tableId) {
  auto seatError = [](const QString& text) { return SeatAnswer{nullptr, text, std::nullopt}; };
  auto reading = _storedReservation(host, reservationId);
  const ReservationPtr reservation = co_await std::move(reading);
  if (!reservation || !_isOwn(*reservation)) co_return seatError(unavailableText);
  // Seated already: its check again, nothing queued.
  if (reservation->hasLinkedCheck()) {
    const std::shared_ptr<sales::Check> linked = _state.getLocalCheckByTechnicalName(reservation->checkTechnicalName);
    // The reservation names a check that is not on this terminal, so the call refuses instead of
    // creating a second one.
    if (!linked) co_return seatError(QStringLiteral("Связанный чек ещё не загружен."));
    co_return SeatAnswer{linked, std::nullopt, std::nullopt};
  }
  // A completed, cancelled or no-show reservation gets here when it has no linked check.
  if (reservation->status != QLatin1String("draft") && reservation->status != QLatin1String("confirmed")) {
    co_return seatError(QStringLiteral("Бронирование уже завершено."));
  }
  const std::shared_ptr<sales::Check> bound = checkTechnicalName ? _state.getLocalCheckByTechnicalName(checkTechnicalName) : nullptr;

  auto opening = openBox();
  store::Box* box = co_await std::move(opening);
  if (!_stateAlive) co_return std::nullopt;
  // Read raw from the box because the typed reservation will not do: reading clears the name of a
  // deleted check, and reservationData strips the earlier name.
  const Json storedRecord = box->getJson(QString(scope() + reservationId));
  std::shared_ptr<sales::Check> seated;
  // Just a known name: a copy of the local check is linked. Just a check: it is rebuilt under a
  // name of its own. Both: the caller's version is taken with its name unchanged. Neither: there
  // is nothing to seat with.
  if (!check && bound) {
    seated = bound->makeCopy();
  } else if (check && !bound) {
    seated = sales::Check::fromJson(check->toJson(), check->id.value_or(QString()));
    // A reservation seated before (its check since deleted) names the next check after the first.
    std::optional<QString> previous = json::optString(storedRecord, "checkTechnicalName");
    // The first name may still be in the raw record although its check was deleted here, since
    // reading clears it in a copy. Once it is gone from the record, the earlier name takes its
    // place.
    if (!previous || previous->isEmpty()) previous = json::optString(storedRecord, "previousCheckTechnicalName");
    // With prefix "demo" and id "ab" the first check is named "demo_reservation_ab". If that one
    // was deleted, the next seating starts from "demo_reservation_ab_next".
    seated->checkTechnicalName = _untakenCheckName(previous && !previous->isEmpty()
                                                       ? QString(*previous + QStringLiteral("_next"))
                                                       : QString(_state.getCloudPrefix().value_or(QString()) +
                                                                 QStringLiteral("_reservation_") + reservationId));
  } else if (check && bound) {
    seated = check->makeCopy();
  } else {
    co_return seatError(QStringLiteral("Чек не найден."));
  }
  // Placed after the check is chosen, so a table or hall already set on that check is refused as
  // well as one passed as an argument.
  if (reservation->isOrder() &&
      (checkTechnicalName || tableId || seated->tableId || seated->tableName || seated->hallId || seated->hallName)) {
    co_return seatError(QStringLiteral("Для заказа создаётся отдельный чек без стола."));
  }
  // The link back is required: _readStoredReservations ignores a check for the status unless its
  // reservationId matches.
  seated->reservationId = reservationId;
  seated->reservationNumber = reservation->reservationNumber;

  // The check's own table wins over the argument, which counts only when the check has none.
  const std::optional<QString> seatTableId = seated->tableId ? seated->tableId : tableId;
  const auto table = seatTableId ? _state.getTableById(*seatTableId) : nullptr;
  if (!reservation->isOrder() && (!table || table->organizationId != reservation->organizationId)) {
    co_return seatError(QStringLiteral("Стол недоступен. Выберите другой стол."));
  }
  // The overlap test has to run for the table really used, which may differ from the booked one.
  // The loaded reservation may be the shared cached object, so a copy is changed.
  auto moved = reservation->makeCopy();
  moved->tableId = table ? std::optional<QString>(table->id) : std::nullopt;
  auto validating = validateReservation(moved);
  if (const auto reason = co_await std::move(validating)) co_return seatError(*reason);
  if (!_stateAlive) co_return std::nullopt;

  Json record = reservationData(*reservation);
  const auto hall = table && table->hallId ? _state.getHallById(*table->hallId) : nullptr;
  record["status"] = "seated";
  // reservationData filled these from the booked table, so the table and hall of the actual
  // seating replace them.
  record["tableId"] = table ? Json(u8(table->id)) : Json(nullptr);
  record["tableName"] = table ? Json(u8(table->name)) : Json(nullptr);
  record["hallId"] = table && table->hallId ? Json(u8(*table->hallId)) : Json(nullptr);
  record["hallName"] = hall ? Json(u8(hall->name)) : Json(nullptr);
  record["checkTechnicalName"] = u8(seated->checkTechnicalName);
  record["checkHumanName"] = u8(seated->checkHumanName);
  _stampStatusChange(record);
  Json data{{"check", seated->toJson()},
            {"checkTechnicalName", u8(seated->checkTechnicalName)},
            {"existingCheck", bound != nullptr},
            {"tableId", table ? Json(u8(table->id)) : Json(nullptr)},
            {"reservationType", u8(reservation->type)}};
  auto saving = saveOperation(QStringLiteral("SEAT_RESERVATION"), std::move(data), std::move(record));
  // A failed save throws here, so the check is not added to the local ones without a queued
  // operation. If the work stops after queueing, restorePendingReservations adds the check from
  // the queue.
  co_await std::move(saving);
  if (!_stateAlive) co_return std::nullopt;
  _state.addToTerminalLocalChecks(seated);
  co_return SeatAnswer{seated, std::nullopt, std::nullopt};
}

QString TerminalReservationsRepository::_untakenCheckName(QString name) const {
  // The check store replaces a check by its name and the queue delivers by it: a name still held by a
  // stored check (deleted ones too) or a queued operation is never given to a new check. An edit
  // rebuilds the record without the name of its deleted check, so the record alone cannot tell.
  std::set<QString> taken;
  // Queued names are collected once, then each candidate is tested against them and the local
  // checks. If "x" is held by a stored check and "x_next" by a queued operation, the result is
  // "x_next_next".
  for (const QString& queued : _state.queuedCheckTechnicalNames()) taken.insert(queued);
  while (taken.count(name) || _state.getLocalCheckByTechnicalName(name)) name += QStringLiteral("_next");
  return name;
}

// The period includes `from` and excludes `to`; a missing bound is open. The list counts a
// reservation by its start, the timeline by overlap: one from 23:00 to 01:00 is in the first day
// for both, but in the second only for the timeline.
bool TerminalReservationsRepository::inPeriod(const sales::Reservation& r, bool timeline,
                                              const std::optional<DateTime>& from, const std::optional<DateTime>& to) {
  if (from) {
    if (!timeline || !r.endDateTime) {
      if (r.startDateTime < *from) return false;
    } else if (!(*r.endDateTime > *from)) {
      return false;
    }
  }
  return !to || r.startDateTime < *to;
}

namespace {

QString digitsOf(const QString& text) {
  QString out;
  for (const QChar c : text)
    if (c >= u'0' && c <= u'9') out.append(c);
  return out;
}

// The needle must already be trimmed and lower case, because only the searched text is lowered
// here. An empty needle matches everything.
bool reservationMatchesSearch(const sales::Reservation& r, const QString& needle) {
  if (needle.isEmpty()) return true;
  const QString haystack = (r.guestName.value_or(QString()) + u' ' + r.guestPhone.value_or(QString()) + u' ' +
                            r.tableName.value_or(QString()) + u' ' + r.reservationNumber.value_or(QString()))
                               .toLower();
  if (haystack.contains(needle)) return true;
  // Digits are compared without punctuation, so "555-12" finds a phone written as "(555) 12-34":
  // 55512 is contained in 5551234. A needle without digits stops here, as an empty text would
  // match every phone.
  const QString digits = digitsOf(needle);
  return !digits.isEmpty() && digitsOf(r.guestPhone.value_or(QString())).contains(digits);
}

// The suffix covers creating, updating and seating; names that end differently have to be listed.
// A type that is not recognised here is not restored from the queue.
bool isReservationOperationType(const QString& type) {
  static const QStringList others = {
      QStringLiteral("CHANGE_RESERVATION_STATUS"),     QStringLiteral("PRINT_RESERVATION_PREORDER"),
      QStringLiteral("PRINT_RESERVATION_PRECHECK"),    QStringLiteral("UPDATE_RESERVATION_PREORDER"),
      QStringLiteral("CREATE_RESERVATION_PREPAYMENT"), QStringLiteral("UPDATE_RESERVATION_PREPAYMENT")};
  return type.endsWith(QLatin1String("_RESERVATION")) || others.contains(type);
}

}  // namespace

// Builds the page from the box: synchronise, work out the period's bounds, filter, sort and count.
// All matches go into this one page. The session is compared again after each wait, and a change
// gives no page at all.
QCoro::Task<std::optional<ReservationsPage>> TerminalReservationsRepository::loadReservationsByToken(
    QString host, bool archived, std::optional<QString> cursor, std::optional<QString> organizationId,
    QString period, ReservationsQuery query) {
  const std::optional<ReadSession> session = _readSession();
  if (!session) co_return std::nullopt;
  // No organization at all also differs from the session's, so that request goes to the base class
  // too. Without the right to read others the code goes on locally, where the filter leaves
  // nothing for a foreign organization.
  if (organizationId != session->organizationId && _canReadOtherOrganizations()) {
    auto passing = ReservationsRepository::loadReservationsByToken(host, archived, cursor, organizationId, period, query);
    std::optional<ReservationsPage> page = co_await std::move(passing);
    if (!_current(*session)) co_return std::nullopt;
    co_return page;
  }
  // A request with a cursor skips the synchronisation and reads the local data, which is restored
  // from the queue further down.
  if (!cursor) {
    auto syncing = syncReservations();
    co_await std::move(syncing);
  }
  if (!_current(*session)) co_return std::nullopt;

  // The venue's days, by its own zone: a day with a clock change has 23 or 25 hours.
  const auto organization = _state.getOrganizationById(session->organizationId);
  const std::optional<QString> zone = organization ? organization->timezone : std::nullopt;
  const DateTime now = appClock().nowUtc();
  // The venue's midnights from yesterday's to the day after tomorrow's, computed once.
  const DateTime midnights[] = {venueDayStart(now, zone, -1), venueDayStart(now, zone, 0), venueDayStart(now, zone, 1),
                                venueDayStart(now, zone, 2)};
  // The array begins with yesterday, so dayStart(-1) is its first element and dayStart(2) its
  // last. Other arguments would read outside it.
  auto dayStart = [&midnights](int days) { return midnights[days + 1]; };
  auto dateStart = [&](const QString& text, int days) -> std::optional<DateTime> {
    // Only the first ten characters count, so a time after the date is ignored. A text that is not
    // a date leaves the bound open.
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (!date.isValid()) return std::nullopt;
    // Days are added to the calendar date before it becomes an instant. Adding 24 hours to the
    // instant would miss midnight on a day with a clock change.
    const QDate day = date.addDays(days);
    return venueInstant(DateTime::utc(day.year(), day.month(), day.day()), zone);
  };
  std::optional<DateTime> from, to;
  if (period == QLatin1String("tomorrow")) {
    from = dayStart(1);
    to = dayStart(2);
  } else if (period == QLatin1String("future")) {
    from = dayStart(2);
  } else if (period == QLatin1String("yesterday")) {
    from = dayStart(-1);
    to = dayStart(0);
  } else if (period == QLatin1String("range")) {
    if (query.startDate) from = dateStart(*query.startDate, 0);
    // The chosen end day belongs to the range: an end on the 5th gives midnight at the start of
    // the 6th as the excluded bound.
    if (query.endDate) to = dateStart(*query.endDate, 1);
  } else {
    // Any other period text is treated as today.
    from = dayStart(0);
    to = dayStart(1);
  }
  const QString needle = query.search.value_or(QString()).trimmed().toLower();

  auto opening = openBox();
  store::Box* box = co_await std::move(opening);
  if (!_current(*session)) co_return std::nullopt;
  // A first page's synchronisation has restored the queued records already.
  auto reading = cursor ? localReservations() : _readStoredReservations(*session);
  const std::vector<ReservationPtr> all = co_await std::move(reading);
  if (!_current(*session)) co_return std::nullopt;

  const QString keyScope = scope();
  std::vector<ReservationPtr> kept;
  for (const ReservationPtr& r : all) {
    // The archive shows finished reservations and the normal list the rest, so one reservation is
    // not in both.
    if (isFinishedStatus(r->status) != archived) continue;
    if (organizationId && r->organizationId != *organizationId) continue;
    // Orders have no hall and pass this filter whatever hall is chosen. For the others the hall
    // comes from the stored record, and one without a hall is left out.
    if (query.hallId && !r->isOrder()) {
      const store::Value* stored = box->peek(QString(keyScope + r->id.value_or(QString())));
      const store::Value* hall = stored ? stored->find(QStringLiteral("hallId")) : nullptr;
      if (!hall || !hall->isText() || hall->textRef() != *query.hallId) continue;
    }
    if (!reservationMatchesSearch(*r, needle)) continue;
    kept.push_back(r);
  }
  ReservationsPage page;
  // The period is applied only now, so `kept` can also serve the counts of the other periods
  // below.
  for (const ReservationPtr& r : kept)
    if (inPeriod(*r, query.timeline, from, to)) page.reservations.push_back(r);
  // The archive starts with the latest, the normal list with the earliest. Equal start times keep
  // the order in which they were read.
  std::stable_sort(page.reservations.begin(), page.reservations.end(),
                   [archived](const ReservationPtr& a, const ReservationPtr& b) {
                     return archived ? b->startDateTime < a->startDateTime : a->startDateTime < b->startDateTime;
                   });
  if (!archived) {
    int today = 0, tomorrow = 0, future = 0;
    // Counted apart from the period asked for, but after the search and hall filters. On the
    // timeline a reservation that crosses midnight adds to both days.
    for (const ReservationPtr& r : kept) {
      if (inPeriod(*r, query.timeline, dayStart(0), dayStart(1))) ++today;
      if (inPeriod(*r, query.timeline, dayStart(1), dayStart(2))) ++tomorrow;
      if (inPeriod(*r, query.timeline, dayStart(2), std::nullopt)) ++future;
    }
    page.periodCounts = Json{{"today", today}, {"tomorrow", tomorrow}, {"future", future}};
  }
  // The bounds become dates on the venue's calendar; an open bound gives null. The end is the
  // excluded bound, so for today the text is tomorrow's date.
  auto dateText = [&](const std::optional<DateTime>& bound) -> Json {
    if (!bound) return nullptr;
    const DateTime wall = salesReportTime(*bound, zone);
    return u8(QDate(wall.year(), wall.month(), wall.day()).toString(Qt::ISODate));
  };
  page.dateRanges = Json::object();
  page.dateRanges[u8(session->organizationId)] = Json{{"startDate", dateText(from)}, {"endDate", dateText(to)}};
  co_return page;
}

// Brings the box and the local checks up to the queued operations, for instance after a save that
// stopped before its second write. A record already listing an operation is not written again, so
// the call can be repeated before every read.
QCoro::Task<void> TerminalReservationsRepository::restorePendingReservations() {
  const std::optional<ReadSession> session = _readSession();
  if (!session) co_return;
  auto opening = openBox();
  store::Box* box = co_await std::move(opening);
  if (!_current(*session)) co_return;
  const QString keyScope = scope();
  // A null map, a missing key and a value that is not text all give nothing, so the comparisons
  // below simply fail for incomplete data.
  auto textOf = [](const store::Value* map, const char* key) -> std::optional<QString> {
    const store::Value* v = map ? map->find(QString::fromLatin1(key)) : nullptr;
    return v && v->isText() ? std::optional<QString>(v->toText()) : std::nullopt;
  };
  auto lists = [](const store::Value* map, const char* key, const QString& name) {
    const store::Value* v = map ? map->find(QString::fromLatin1(key)) : nullptr;
    if (!v || !v->isList()) return false;
    for (const store::Value& item : v->items())
      if (item.isText() && item.textRef() == name) return true;
    return false;
  };
  // Oldest first by their creation times alone, chosen on a store thread when
  // the queue is long. The stored values are read in place: only what is
  // written back is decoded (a long queue carries whole checks).
  std::vector<QString> candidates;
  {
    // This filter may run on another thread, so it captures its helper by value and looks only at
    // the stored value it is given.
    auto choosing = _state.queuedKeysOldestFirstOffUi([textOf](const store::Value& stored) {
      const std::optional<QString> type = textOf(&stored, "type");
      if (!type) return false;
      // Payment and fiscal print operations matter here only if their check belongs to a
      // reservation. Its state is needed when reading derives the reservation's status.
      if (*type == QLatin1String("CHECK_PAY") || *type == QLatin1String("MARK_CHECK_FISCAL_PRINTED")) {
        const store::Value* data = stored.find(QStringLiteral("operationData"));
        const store::Value* check = data && data->isMap() ? data->find(QStringLiteral("check")) : nullptr;
        return check && check->isMap() && textOf(check, "reservationId").has_value();
      }
      return isReservationOperationType(*type);
    });
    candidates = co_await std::move(choosing);
  }
  for (const QString& operationKey : candidates) {
    if (!_current(*session)) co_return;
    // Looked up again on every turn: an operation can leave the queue during a wait, and its key
    // then finds nothing and is skipped.
    store::Box* pending = store::openedBox(store::boxes::pendingOperationsBox);
    const store::Value* stored = pending ? pending->peek(operationKey) : nullptr;
    if (!stored || !stored->isMap()) continue;
    const std::optional<QString> type = textOf(stored, "type");
    const store::Value* data = stored->find(QStringLiteral("operationData"));
    if (!type || !data || !data->isMap()) continue;
    if (*type == QLatin1String("CHECK_PAY") || *type == QLatin1String("MARK_CHECK_FISCAL_PRINTED")) {
      const store::Value* check = data->find(QStringLiteral("check"));
      if (!check || !check->isMap() || !textOf(check, "reservationId")) continue;
      // For these types the prefix and organization are those of the check, not of the operation's
      // data as in the test further down.
      if (textOf(check, "cloudPrefix") != session->cloudPrefix ||
          textOf(check, "organizationId") != session->organizationId) {
        continue;
      }
      std::optional<PendingOperation> operation = _state.readPendingOperation(operationKey);
      if (!operation) continue;
      // The checks area's own restore: a newer queued copy is stored again.
      auto restoring = _state.restoreChecksFromQueuedCopies({std::move(*operation)});
      co_await std::move(restoring);
      continue;
    }
    if (!isReservationOperationType(*type)) continue;
    // Operations of another organization stay in the queue untouched. A missing field does not
    // equal the session's value and is skipped as well.
    if (textOf(data, "cloudPrefix") != session->cloudPrefix || textOf(data, "organizationId") != session->organizationId) {
      continue;
    }
    const std::optional<QString> reservationId = textOf(data, "reservationId");
    const std::optional<QString> name = textOf(stored, "operationTechnicalName");
    const store::Value* result = data->find(QStringLiteral("resultReservation"));
    if (!reservationId || !name || !result || !result->isMap()) continue;
    const QString key = keyScope + *reservationId;
    // Copies share the stored data: they stay valid across the waits below.
    const store::Value resultValue = *result;
    const store::Value* seatCheck = *type == QLatin1String("SEAT_RESERVATION") ? data->find(QStringLiteral("check")) : nullptr;
    const std::optional<store::Value> checkValue =
        seatCheck && seatCheck->isMap() ? std::optional<store::Value>(*seatCheck) : std::nullopt;
    // A record that lists the name already contains this result. If the box lists A while A and B
    // are queued, A is skipped and B's result is written. Going oldest first leaves the newest
    // result in place.
    if (!lists(box->peek(key), "appliedOperations", *name)) {
      auto writing = box->safePut(key, resultValue);
      co_await std::move(writing);
    }
    if (!_current(*session)) co_return;
    // From here on only a seating with a check continues.
    if (!checkValue) continue;
    std::shared_ptr<sales::Check> queued;
    try {
      const Json checkJson = checkValue->toJson();
      queued = sales::Check::fromJson(checkJson, json::optString(checkJson, "_id"));
    } catch (...) {
      debugLog(QStringLiteral("Could not read the check of a queued seating: ") + errorText(std::current_exception()));
      continue;
    }
    const std::shared_ptr<sales::Check> local = _state.getLocalCheckByTechnicalName(queued->checkTechnicalName);
    // A local check numbered 2 is replaced by a queued one numbered 3. With equal numbers or a
    // newer local check the local one stays, so later work on it is not lost.
    if (!local || operationNumberOf(local->checkOperationNumber) < operationNumberOf(queued->checkOperationNumber)) {
      _state.addToTerminalLocalChecks(queued);
    } else if (!local->reservationId) {
      // The local check is kept but lacks the link without which the reservation would not follow
      // it, so a copy with the link is stored.
      auto linked = local->makeCopy();
      linked->reservationId = reservationId;
      _state.addToTerminalLocalChecks(linked);
    }
  }
}

// Copies the server's records page by page and then deletes local ones the server no longer has.
// The restore comes first, so that queued changes are in the box with their operation names before
// anything is compared.
QCoro::Task<void> TerminalReservationsRepository::syncReservations() {
  const std::optional<ReadSession> session = _readSession();
  if (!session) co_return;
  auto restoring = restorePendingReservations();
  co_await std::move(restoring);
  if (!_current(*session)) co_return;
  auto opening = openBox();
  store::Box* box = co_await std::move(opening);
  if (!_current(*session)) co_return;
  const std::shared_ptr<sales::PrinterDevice> relayBox = _state.getTrellionByOrganizationId(session->organizationId);
  const QString keyScope = scope();
  // Collects the keys the server sent over all pages, which is the basis for the deletion at the
  // end.
  std::set<QString> seen;
  std::optional<QString> cursor;
  try {
    while (true) {
      if (!_current(*session)) co_return;
      QUrlQuery q;
      q.addQueryItem(QStringLiteral("cloudPrefix"), session->cloudPrefix);
      q.addQueryItem(QStringLiteral("organizationId"), session->organizationId);
      if (cursor) q.addQueryItem(QStringLiteral("cursor"), *cursor);
      cloud::HttpResponse answer;
      if (relayBox) {
        // A failing relay box is not replaced by the cloud.
        QUrl url = cloud::local_http::deviceUrl(relayBox->ipAddress.value_or(QString()), int(relayBox->port.value_or(0)),
                                                QStringLiteral("/reservationsSync"));
        url.setQuery(q);
        auto getting = cloud::local_http::get(url, syncPageTimeoutMs);
        answer = co_await std::move(getting);
      } else {
        QUrl url(QStringLiteral("https://") + _state.getCloudApiUrl() + QStringLiteral("/reservationsSync"));
        url.setQuery(q);
        auto getting = client().get(url, {}, syncPageTimeoutMs);
        answer = co_await std::move(getting);
      }
      // Ending here skips the deletion, so a failed page does not remove records. What earlier
      // pages stored remains.
      if (answer.statusCode != 200) co_return;
      if (!_current(*session)) co_return;
      const Json reply = parseJson(answer.body);
      if (!reply.is_object()) co_return;
      const auto status = reply.find("statusCode");
      // The reply carries a status of its own, which has to be the integer 200 besides the HTTP
      // status.
      if (status == reply.end() || !status->is_number_integer() || status->get<qint64>() != 200) co_return;
      if (reply.value("doNotSyncAtAll", Json(false)) == Json(true)) co_return;
      const auto records = reply.find("reservations");
      // The local checks of each reservation, found once per page.
      std::multimap<QString, std::shared_ptr<sales::Check>> linkedChecks;
      // Built anew for each page, since checks may have changed while the page was fetched.
      for (const std::shared_ptr<sales::Check>& check : _state.getLocalChecks())
        if (check && check->reservationId) linkedChecks.emplace(*check->reservationId, check);
      auto linkedChecksOf = [&linkedChecks](const QString& reservationId) {
        std::vector<std::shared_ptr<sales::Check>> out;
        const auto [from, to] = linkedChecks.equal_range(reservationId);
        for (auto it = from; it != to; ++it) out.push_back(it->second);
        return out;
      };
      if (records != reply.end() && records->is_array()) {
        for (const Json& record : *records) {
          if (!_current(*session)) co_return;
          // A record of another prefix or organization is neither stored nor counted as seen.
          if (!record.is_object() || json::optString(record, "cloudPrefix") != session->cloudPrefix ||
              json::optString(record, "organizationId") != session->organizationId) {
            continue;
          }
          const std::optional<QString> id = json::optString(record, "_id");
          if (!id || id->isEmpty()) continue;
          const QString key = keyScope + *id;
          // Noted before the comparison below, so a record whose local version is kept is not
          // deleted afterwards as unknown to the server.
          seen.insert(key);
          {
            // Compared and written under the key's lock: a local change made meanwhile is never overwritten.
            auto locking = store::HiveWriteProtector::lockFor(*box, key).lock();
            // Held to the end of this block, which covers the comparison and the put, and released
            // before the checks are updated.
            AsyncLock::Guard lock = co_await std::move(locking);
            const store::Value* storedValue = box->peek(key);
            const bool isStored = storedValue && storedValue->isMap();
            const QStringList serverApplied = textList(record, "appliedOperations");
            // The server's record replaces the local one only if it contains every operation
            // listed there. Local A and B against server A keeps the local record; server A, B and
            // C replaces it.
            bool covered = true;
            if (const store::Value* applied = isStored ? storedValue->find(QStringLiteral("appliedOperations")) : nullptr;
                applied && applied->isList()) {
              for (const store::Value& name : applied->items())
                if (name.isText() && !serverApplied.contains(name.textRef())) covered = false;
            }
            // Visible at once and written in the box's order; a failed write is undone and logged.
            if (!isStored || covered) std::ignore = box->put(key, store::Value::fromJson(record));
          }
          if (!_current(*session)) co_return;
          // Read as the record reads it: a server may send the number as a number.
          std::optional<QString> number;
          if (const Json* n = json::member(record, "reservationNumber"); n && !n->is_null())
            number = n->is_string() ? qs(n->get<std::string>()) : qs(jsonText(*n));
          for (const std::shared_ptr<sales::Check>& check : linkedChecksOf(*id)) {
            if (check->organizationId != session->organizationId) continue;
            // Checks with the right number are not written again. A null number from the server
            // clears the one on the check.
            if (check->reservationNumber == number) continue;
            auto numbered = check->makeCopy();
            numbered->reservationNumber = number;
            _state.addToTerminalLocalChecks(numbered);
          }
        }
      }
      const auto next = reply.find("nextCursor");
      // No text cursor means the last page. This break leads on to the deletion, while the early
      // returns above bypass it.
      if (next == reply.end() || !next->is_string()) break;
      cursor = qs(next->get<std::string>());
    }
  } catch (...) {
    debugLog(QStringLiteral("Could not synchronise reservations: ") + errorText(std::current_exception()));
    co_return;
  }
  // Only a complete run deletes: what the server no longer has, unless it waits for delivery.
  if (!_current(*session)) co_return;
  // Keys are gathered first and deleted afterwards, because each deletion waits and the box may
  // change meanwhile.
  std::vector<QString> stale;
  for (const store::Key& key : box->keys()) {
    if (key.isInt() || !key.text().startsWith(keyScope) || seen.count(key.text())) continue;
    stale.push_back(key.text());
  }
  for (const QString& key : stale) {
    if (!_current(*session)) co_return;
    // Read just before deleting, so an operation queued during an earlier wait still protects its
    // record.
    if (!textList(box->getJson(key), "_pendingOperations").isEmpty()) continue;
    auto deleting = box->safeDelete(key);
    co_await std::move(deleting);
  }
}

}  // namespace zelmora::reservations
