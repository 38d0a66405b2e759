#pragma once
// The tables of the floor plan: the cloud's list ("/table", list "tables"),
// its copy under "tablesNew" of `dataBox` (open-check fields are never
// stored), and creating, moving and deleting a table. Every table read is
// marked with the open check that sits at it.

#include "records/guest_hall.h"
#include "records/guest_table.h"
#include "records/sales_fwd.h"
#include "services/references/reference_repository.h"

#include <map>
#include <memory>

namespace zelmora::cloud {
class AbortTrigger;
}

namespace zelmora::floor_plan {

class TablesRepository final : public references::ReferenceRepository {
 public:
  using TableList = std::vector<std::shared_ptr<sales::GuestTable>>;
  using HallList = std::vector<std::shared_ptr<sales::GuestHall>>;
  using CheckList = std::vector<std::shared_ptr<sales::Check>>;
  static constexpr auto storeKey = "tablesNew";

  TablesRepository();

  // GET /table; a failed call or an unreadable row answers {"error": "CONNECTION_ERROR"}.
  QCoro::Task<references::ListAnswer<sales::GuestTable>> loadTablesWithToken(
      QString host, HallList halls, CheckList openChecks, std::optional<qint64> deadlineMs = std::nullopt);
  // Empty when there is no copy; an unreadable row raises.
  TableList loadTablesFromLocalStorage(const CheckList& openChecks, const HallList& halls) const;
  // The same, against a map built already.
  static TableList readTables(const Json& rows, const sales::OpenCheckByTableKey& openChecks);
  // Through the key's write lock; finishes when the list is on disk.
  QCoro::Task<void> saveTablesToLocalStorage(TableList tables);
  // One table of a reply map, marked; raises when the map is not a table.
  static std::shared_ptr<sales::GuestTable> tableFromResponseFast(const Json& map, const CheckList& openChecks,
                                                                  const HallList& halls);

  // PUT /table {name, type, color, hallId, organizationId}; null without
  // sending anything for a blank hall id. Answers the created table's map,
  // null or "CONNECTION_ERROR".
  QCoro::Task<Json> addTable(QString host, QString color, QString hallId, QString name,
                             std::optional<QString> organizationId, QString type);
  // DELETE /table {id}
  QCoro::Task<Json> deleteTable(QString host, QString tableId);
  // POST /table {tableId, type: "tablet" or "phone", posX, posY}. A newer
  // position of the same table and layout supersedes this one while it still
  // waits or is retried: it is abandoned (answered "CONNECTION_ERROR"), so a
  // late retry never puts an older position back.
  QCoro::Task<Json> updateTablePosition(QString host, double x, double y, QString tableId, QString type);

 private:
  // Per table and layout, the abort of the position request still under way.
  using PositionsInFlight = std::map<QString, std::shared_ptr<cloud::AbortTrigger>>;
  std::shared_ptr<PositionsInFlight> _positionsInFlight = std::make_shared<PositionsInFlight>();
};

}  // namespace zelmora::floor_plan
