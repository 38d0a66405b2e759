// The latest closed shift of every business unit with the reports built for
// it, kept in `dataBox` per cloud prefix and organization; the refresh from
// the cloud and the reports of a closed shift (rebuilt from the cloud's data,
// else from the cache).

#include "state/shifts/app_state_model_shifts.h"

#include "records/check.h"
#include "records/organization.h"
#include "records/reservation.h"
#include "records/staff_member.h"
#include "services/sales_reports/shift_report_document.h"
#include "services/shifts/shifts_repository.h"
#include "state/app_state_model.h"
#include "state/shifts/app_state_model_shifts_internal.h"
#include "state/shifts/shift_reports_internal.h"
#include "utils/clock.h"
#include "utils/sales_report_time.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <map>

namespace zelmora {

namespace sr = sales_reports;
using namespace shifts_area;

namespace {

// The full key is this prefix followed by a JSON array, for example `latestClosedShifts:["p","o"]`
// for cloud prefix p and organization o.
const QString closedShiftsKeyPrefix = QStringLiteral("latestClosedShifts:");

// Shared by shifts, checks and reservations: each `fromJson` here takes the record's id as a
// separate argument, read from the map's own "_id".
std::optional<QString> closedShiftIdOf(const Json& map) { return json::lenientText(map, "_id"); }

// The cached shift of an entry; none when the entry holds no readable shift.
std::shared_ptr<sales::Shift> closedShiftOfEntry(const Json& entry) {
  if (!entry.is_object()) return nullptr;
  const auto it = entry.find("shift");
  if (it == entry.end() || !it->is_object()) return nullptr;
  try {
    // A parse error is logged and turned into null, so one unreadable entry is skipped and the
    // other units' shifts are still listed.
    return sales::Shift::fromJson(*it, closedShiftIdOf(*it));
  } catch (const std::exception& e) {
    debugLog(u"Could not read a cached closed shift: " + QString::fromUtf8(e.what()));
    return nullptr;
  }
}

}  // namespace

// Encoding the pair as a JSON array keeps the two parts apart: ("a", "bc") and ("ab", "c") give
// different keys, which plain concatenation would not.
QString AppStateShifts::_closedShiftsKey(const QString& cloudPrefix, const QString& organizationId) {
  return closedShiftsKeyPrefix + qs(jsonText(Json::array({u8(cloudPrefix), u8(organizationId)})));
}

// The stored object maps a unit id to {"shift": ..., "reports": ...}, where "reports" may be
// absent. An unopened box, a missing key or a value that is not an object gives an empty object,
// so callers can search and iterate without further checks.
Json AppStateShifts::_closedShiftEntries(const QString& cloudPrefix, const QString& organizationId) const {
  store::Box* box = openShiftsAreaBox(store::boxes::dataBox);
  const QString key = _closedShiftsKey(cloudPrefix, organizationId);
  if (!box || !box->containsKey(key)) return Json::object();
  Json entries = box->getJson(key);
  return entries.is_object() ? entries : Json::object();
}

// Merges shifts into the cache, at most one per unit. `reports` is attached to every shift that
// gets stored, so pass it only with a list holding the one shift it was built for.
QCoro::Task<void> AppStateShifts::rememberClosedShifts(ShiftList shifts,
                                                       std::shared_ptr<const sr::ShiftReportSet> reports) {
  AppStateModel::Guard alive(self());
  {
    // Each write replaces the organization's whole object, so the read, the change and the write
    // must stay under one lock. `updateClosedShiftNumbers` takes the same lock; without it one of
    // two overlapping writers would lose its change.
    AsyncLock::Guard lock = co_await _closedShiftsLock.lock();
    if (!alive) co_return;
    for (const ShiftPtr& shift : shifts) {
      // The age comparison below dereferences the closing time, so a shift without one must be
      // dropped here.
      if (!shift || !shift->closedDateTime) continue;
      // Read again for each shift: two units of one organization share a key, and the second write
      // has to contain what the first one stored.
      Json entries = _closedShiftEntries(shift->cloudPrefix, shift->organizationId);
      const std::string unit = u8(shift->businessUnitId.value_or(QString()));
      Json entry = Json::object();
      const auto cachedIt = entries.find(unit);
      std::shared_ptr<sales::Shift> cached = cachedIt != entries.end() ? closedShiftOfEntry(*cachedIt) : nullptr;
      const bool sameShift = cached && cached->shiftTechnicalName == shift->shiftTechnicalName;
      // Only a different shift is compared by age. With a cached shift closed at 18:00, another
      // closed at 17:00 is skipped and one closed at 19:00 replaces it. The same shift always
      // passes, which lets its reports or number be updated.
      if (cached && !sameShift && cached->closedDateTime && !(*cached->closedDateTime < *shift->closedDateTime)) {
        continue;  // never back to an older shift; a tie keeps the cached one
      }
      // A number already known is not lost when the incoming copy lacks it. This also changes the
      // caller's object, since the list holds shared pointers.
      if (sameShift && !shift->shiftNumber && cached->shiftNumber) shift->shiftNumber = cached->shiftNumber;
      entry["shift"] = shift->toJson();
      if (reports) {
        // New reports win. Otherwise the old ones are carried over only for the same shift; a
        // newer shift starts without reports instead of inheriting its predecessor's.
        entry["reports"] = reports->toJson();
      } else if (sameShift && cachedIt->contains("reports")) {
        entry["reports"] = (*cachedIt)["reports"];
      }
      entries[unit] = std::move(entry);
      store::Box& box = requireShiftsAreaBox(store::boxes::dataBox);
      QCoro::Task<void> writing = box.safePut(_closedShiftsKey(shift->cloudPrefix, shift->organizationId),
                                              store::Value::fromJson(entries));
      co_await std::move(writing);
      if (!alive) co_return;
    }
  }
  // Runs after the block has released the lock, and also when every shift was skipped.
  _notifyShifts();
}

// Answers from the cache alone, for the terminal's current prefix and organization; without either
// of them the list is empty.
AppStateShifts::ShiftList AppStateShifts::getLatestClosedShifts() const {
  const AppStateModel& s = self();
  const std::optional<QString>& prefix = s.getCloudPrefix();
  const std::optional<QString> organizationId = s.getTerminalOrganization();
  if (!prefix || !organizationId) return {};
  QStringList units;
  if (const auto organization = s.getOrganizationById(*organizationId)) units = organization->businessUnits;
  ShiftList list;
  const Json entries = _closedShiftEntries(*prefix, *organizationId);
  for (const auto& [unit, entry] : entries.items()) {
    std::shared_ptr<sales::Shift> shift = closedShiftOfEntry(entry);
    // The cache may still hold units the organization no longer lists. They are filtered out here
    // but stay stored.
    if (!shift || !shift->businessUnitId || !units.contains(*shift->businessUnitId)) continue;
    list.push_back(std::move(shift));
  }
  // Newest first, with shifts lacking a closing time at the end: 17:00, none, 19:00 becomes 19:00,
  // 17:00, none.
  std::stable_sort(list.begin(), list.end(), [](const ShiftPtr& a, const ShiftPtr& b) {
    if (!a->closedDateTime || !b->closedDateTime) return bool(a->closedDateTime) && !b->closedDateTime;
    return *b->closedDateTime < *a->closedDateTime;
  });
  return list;
}

// True means the cache was brought up to date or there are no units to ask for. False covers a
// missing prefix or organization, a request without a result, and a model that went away or
// changed its selection meanwhile.
QCoro::Task<bool> AppStateShifts::refreshLatestClosedShifts() {
  AppStateModel& s = self();
  AppStateModel::Guard alive(s);
  // Copies, not references: they are compared with the model's values after the request.
  const std::optional<QString> prefix = s.getCloudPrefix();
  const std::optional<QString> organizationId = s.getTerminalOrganization();
  if (!prefix || !organizationId) co_return false;
  const auto organization = s.getOrganizationById(*organizationId);
  if (!organization || organization->businessUnits.isEmpty()) co_return true;
  const QStringList units = organization->businessUnits;
  shiftsRepository();
  // This shared pointer keeps the repository alive until the request ends, even if the model goes
  // first.
  std::shared_ptr<shifts::ShiftsRepository> repository = _shiftsRepository;
  QCoro::Task<std::optional<std::vector<ShiftPtr>>> request = repository->loadLatestClosedShifts(s.mobileApiHost());
  const std::optional<std::vector<ShiftPtr>> shifts = co_await std::move(request);
  if (!alive || !shifts) co_return false;
  // The terminal may have switched cloud or organization while waiting; the answer then belongs to
  // the previous selection and is dropped.
  if (s.getCloudPrefix() != prefix || s.getTerminalOrganization() != organizationId) co_return false;
  ShiftList mine;
  for (const ShiftPtr& shift : *shifts) {
    if (!shift || shift->cloudPrefix != *prefix || shift->organizationId != *organizationId) continue;
    if (!shift->businessUnitId || !units.contains(*shift->businessUnitId)) continue;
    mine.push_back(shift);
  }
  // No reports are passed, so those cached for an unchanged shift survive the refresh.
  QCoro::Task<void> remembering = rememberClosedShifts(std::move(mine));
  co_await std::move(remembering);
  co_return bool(alive);
}

QCoro::Task<std::optional<sr::ShiftReportDocument>> AppStateShifts::prepareClosedShiftReport(ShiftPtr shift,
                                                                                             QString kind) {
  if (!shift) co_return std::nullopt;
  AppStateModel& s = self();
  AppStateModel::Guard alive(s);
  shiftsRepository();
  std::shared_ptr<shifts::ShiftsRepository> repository = _shiftsRepository;
  QCoro::Task<std::optional<Json>> request = repository->loadClosedShiftReportData(s.mobileApiHost(), shift);
  const std::optional<Json> data = co_await std::move(request);
  if (!alive) co_return std::nullopt;

  if (data) {
    // An element that is not a check or a reservation ends the call with its error.
    auto checks = std::make_shared<ReportCheckList>();
    for (const Json& element : (*data)["checks"]) checks->push_back(sales::Check::fromJson(element, closedShiftIdOf(element)));
    auto reservations = std::make_shared<ReportReservationList>();
    for (const Json& element : (*data)["reservations"]) {
      reservations->push_back(sales::Reservation::fromJson(element, closedShiftIdOf(element)));
    }
    QCoro::Task<sr::ShiftReportSet> preparing = _prepareShiftReportsOffThread(shift, checks, reservations);
    sr::ShiftReportSet set = co_await std::move(preparing);
    if (!alive) co_return std::nullopt;
    auto reports = std::make_shared<const sr::ShiftReportSet>(std::move(set));
    // The whole set is cached, not just the requested kind, so another kind can later be served
    // without the cloud. If the cache holds a newer shift of the unit, nothing is stored but the
    // document is still returned. Only locals are used afterwards, so `alive` needs no further
    // check.
    QCoro::Task<void> remembering = rememberClosedShifts(ShiftList{shift}, reports);
    co_await std::move(remembering);
    const sr::ShiftReportDocument* document = reports->ofKind(kind);
    if (!document) co_return std::nullopt;
    co_return *document;
  }

  const Json entries = _closedShiftEntries(shift->cloudPrefix, shift->organizationId);
  const auto entryIt = entries.find(u8(shift->businessUnitId.value_or(QString())));
  if (entryIt == entries.end()) co_return std::nullopt;
  const std::shared_ptr<sales::Shift> cached = closedShiftOfEntry(*entryIt);
  // The cache has one shift per unit, so a request for an older shift finds a different name and
  // ends without a document.
  if (!cached || cached->shiftTechnicalName != shift->shiftTechnicalName) co_return std::nullopt;
  const auto reportsIt = entryIt->find("reports");
  if (reportsIt == entryIt->end() || !reportsIt->is_object()) co_return std::nullopt;
  const auto documentIt = reportsIt->find(u8(kind));
  if (documentIt == reportsIt->end()) co_return std::nullopt;
  std::optional<sr::ShiftReportDocument> document = sr::ShiftReportDocument::fromJson(*documentIt);
  if (!document) co_return std::nullopt;
  Json rows = parseJson(u8(document->reportRows));
  if (!rows.is_array()) co_return std::nullopt;

  const sr::ShiftReportContext context = shiftReportContext(s, shift->organizationId);
  const bool salesKind = kind == u"hourly" || kind == u"products";
  // The "hourly" and "products" kinds take their current time through the organization's time
  // zone, the other kinds in the terminal's local time.
  const DateTime now = salesKind ? salesReportTime(context.now, context.organizationTimeZone) : context.now.toLocal();
  // A cached document carries the values of the moment it was built. Rows whose "text" equals one
  // of these labels exactly get a fresh value and all others stay as cached, so a label changed
  // where the rows are built must change here too.
  const std::map<std::string, QString> refreshed = {
      {"Текущее время:", sr::shiftReportDateTimeText(now)},
      {"Текущий пользователь:", context.staffName.value_or(sr::reportUndetermined)},
      {"Терминал:", context.terminalName.value_or(sr::reportUndetermined)},
      {"Кассовая смена:", sr::shiftNumberText(shift->shiftNumber).value_or(sr::reportUndetermined)},
  };
  for (Json& row : rows) {
    if (!row.is_object()) continue;
    const auto text = row.find("text");
    if (text == row.end() || !text->is_string()) continue;
    const auto it = refreshed.find(text->get<std::string>());
    if (it != refreshed.end()) row["value"] = u8(it->second);
  }
  // The refreshed rows go only into the returned document; the cache keeps the earlier ones.
  document->reportRows = qs(jsonText(rows));
  document->staffName = context.staffName.value_or(QString());
  co_return document;
}

// Patches numbers straight into the stored JSON, matching by technical name in the given
// organization's entries. It sends no notification itself.
QCoro::Task<void> AppStateShifts::updateClosedShiftNumbers(QString cloudPrefix, QString organizationId,
                                                           std::vector<std::pair<QString, sales::Number>> numbers) {
  AppStateModel::Guard alive(self());
  AsyncLock::Guard lock = co_await _closedShiftsLock.lock();
  if (!alive) co_return;
  Json entries = _closedShiftEntries(cloudPrefix, organizationId);
  bool changed = false;
  for (auto& [unit, entry] : entries.items()) {
    if (!entry.is_object() || !entry.contains("shift") || !entry["shift"].is_object()) continue;
    Json& shift = entry["shift"];
    const auto name = shift.find("shiftTechnicalName");
    if (name == shift.end() || !name->is_string()) continue;
    const QString technicalName = qs(name->get<std::string>());
    // The loop does not stop at a match: if a name occurs twice, with 5 and then 6, 6 is stored.
    for (const auto& [numbered, number] : numbers) {
      if (numbered != technicalName) continue;
      shift["shiftNumber"] = number.toJson();
      shift["shiftNumberSource"] = "cloud";
      changed = true;
    }
  }
  // Without a match the box is not written at all.
  if (!changed) co_return;
  store::Box& box = requireShiftsAreaBox(store::boxes::dataBox);
  QCoro::Task<void> writing = box.safePut(_closedShiftsKey(cloudPrefix, organizationId), store::Value::fromJson(entries));
  co_await std::move(writing);
}

}  // namespace zelmora
