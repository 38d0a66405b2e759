/*
 * Loads, stores and changes the floor plan's tables. Both the cloud's rows and the stored ones
 * pass through readTables, which marks each table from a map built out of the open checks and
 * halls. Changes go through sendFloorPlanChange, and position updates also share a map of abort
 * triggers, so that a newer move of a table can cancel the older one.
 */
#include "services/floor_plan/tables_repository.h"

#include "records/check.h"
#include "services/cloud/http_types.h"
#include "services/floor_plan/floor_plan_http.h"
#include "services/floor_plan/open_check_map.h"

#include <qcoro/qcorotask.h>

#include <utility>

namespace zelmora::floor_plan {

TablesRepository::TablesRepository() = default;

TablesRepository::TableList TablesRepository::readTables(const Json& rows,
                                                         const sales::OpenCheckByTableKey& openChecks) {
  // One bad row fails the whole list: a row that is not a map or has no "_id" raises, and no
  // partial list is returned.
  if (!rows.is_array()) json::fail("tables", "a list");
  TableList tables;
  tables.reserve(rows.size());
  for (const Json& row : rows) {
    if (!row.is_object()) json::fail("table", "a map");
    tables.push_back(sales::GuestTable::fromJsonFast(row, json::reqString(row, "_id"), openChecks));
  }
  return tables;
}

// Halls and checks are taken by value because they are used only after the request has been
// awaited, when the caller's own lists may be gone.
QCoro::Task<references::ListAnswer<sales::GuestTable>> TablesRepository::loadTablesWithToken(
    QString host, HallList halls, CheckList openChecks, std::optional<qint64> deadlineMs) {
  QCoro::Task<Json> getting = _getJson(std::move(host), QStringLiteral("/table"), deadlineMs);
  const Json body = co_await getting;
  if (references::hasError(body)) co_return references::ListAnswer<sales::GuestTable>::failed();
  try {
    references::ListAnswer<sales::GuestTable> answer;
    // Built after the error check and once for all rows, so a failed call does not pay for it.
    const auto marks = buildOpenCheckByTableKey(openChecks, halls);
    answer.items = readTables(json::reqArray(body, "tables"), marks);
    co_return answer;
  } catch (...) {
    co_return references::ListAnswer<sales::GuestTable>::failed();
  }
}

TablesRepository::TableList TablesRepository::loadTablesFromLocalStorage(const CheckList& openChecks,
                                                                         const HallList& halls) const {
  const Json rows = _storedRows(storeKey);
  // Also true for null, which therefore never reaches the list check in readTables and its raise.
  if (rows.empty()) return {};
  return readTables(rows, buildOpenCheckByTableKey(openChecks, halls));
}

QCoro::Task<void> TablesRepository::saveTablesToLocalStorage(TableList tables) {
  Json rows = Json::array();
  // Each pointer is dereferenced unchecked, so the list must hold no nulls.
  for (const auto& table : tables) rows.push_back(table->toJson());
  QCoro::Task<void> putting = _putStoredRows(storeKey, std::move(rows));
  co_await putting;
}

// Builds the whole check map for a single table. For several tables, readTables with one shared
// map saves repeating that pass.
std::shared_ptr<sales::GuestTable> TablesRepository::tableFromResponseFast(const Json& map,
                                                                           const CheckList& openChecks,
                                                                           const HallList& halls) {
  if (!map.is_object()) json::fail("table", "a map");
  return sales::GuestTable::fromJsonFast(map, json::reqString(map, "_id"), buildOpenCheckByTableKey(openChecks, halls));
}

QCoro::Task<Json> TablesRepository::addTable(QString host, QString color, QString hallId, QString name,
                                             std::optional<QString> organizationId, QString type) {
  // Trimming serves only this test; a hall id that passes is sent exactly as given.
  if (hallId.trimmed().isEmpty()) co_return Json();
  Json body = Json::object();
  body["name"] = u8(name);
  body["type"] = u8(type);
  body["color"] = u8(color);
  body["hallId"] = u8(hallId);
  body["organizationId"] = organizationId ? Json(u8(*organizationId)) : Json(nullptr);
  QCoro::Task<Json> sending =
      sendFloorPlanChange(client(), "PUT", std::move(host), QStringLiteral("/table"), std::move(body));
  co_return co_await sending;
}

QCoro::Task<Json> TablesRepository::deleteTable(QString host, QString tableId) {
  Json body = Json::object();
  body["id"] = u8(tableId);
  return sendFloorPlanChange(client(), "DELETE", std::move(host), QStringLiteral("/table"), std::move(body));
}

QCoro::Task<Json> TablesRepository::updateTablePosition(QString host, double x, double y, QString tableId,
                                                        QString type) {
  Json body = Json::object();
  body["tableId"] = u8(tableId);
  body["type"] = u8(type);
  body["posX"] = x;
  body["posY"] = y;
  // The layout is part of the key, so moving a table on the "phone" layout does not cancel its
  // move on the "tablet" one.
  const QString key = tableId + u'|' + type;
  // This copy keeps the map alive for the cleanup after the await, even if the repository is
  // destroyed meanwhile.
  std::shared_ptr<PositionsInFlight> inFlight = _positionsInFlight;
  // The trigger also identifies this call's entry in the map, so each call needs its own.
  auto abort = std::make_shared<cloud::AbortTrigger>();
  // Replaced before the older one is abandoned: its end must not clear the newer entry.
  std::shared_ptr<cloud::AbortTrigger> older = std::exchange((*inFlight)[key], abort);
  if (older) older->fire();
  QCoro::Task<Json> sending =
      sendFloorPlanChange(client(), "POST", std::move(host), QStringLiteral("/table"), std::move(body), abort);
  // Failures come back as values, so the cleanup below runs for an aborted or failed request too.
  Json answer = co_await std::move(sending);
  const auto it = inFlight->find(key);
  // If move B replaced move A, A finds B's trigger here and leaves it. B later finds its own and
  // erases it, so finished moves do not pile up.
  if (it != inFlight->end() && it->second == abort) inFlight->erase(it);
  co_return answer;
}

}  // namespace zelmora::floor_plan
