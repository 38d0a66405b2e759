/*
 * Fetches the staff entries for a terminal and passes on either that list or the connection error.
 */
#include "services/references/staff_repository.h"

namespace zelmora::references {

QCoro::Task<Json> StaffRepository::loadStaffDataForTerminal(QString host, std::optional<qint64> deadlineMs) {
  // A caller's bound can only shorten the wait: 3000 stays 3000, while 10000 or none becomes 7000.
  QCoro::Task<Json> get = _getJson(std::move(host), QStringLiteral("/staffForTerminal"),
                                   earlierBound(deadlineMs, staffForTerminalTimeoutMs));
  const Json body = co_await get;
  if (hasError(body)) co_return connectionError();
  const auto it = body.find("staffDataForTerminal");
  if (it == body.end() || !it->is_array()) co_return connectionError();
  Json answer = Json::object();
  // Other members of the body are dropped.
  answer["staffDataForTerminal"] = *it;
  co_return answer;
}

}  // namespace zelmora::references
