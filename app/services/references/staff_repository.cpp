#include "services/references/staff_repository.h"

#include "services/cloud/interceptor_http_client.h"
#include "services/references/reference_http.h"
#include "services/store/store.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::references {

StaffRepository::StaffRepository() : _client(std::make_unique<cloud::InterceptorHttpClient>()) {}
StaffRepository::~StaffRepository() = default;

QCoro::Task<ListAnswer<sales::StaffMember>> StaffRepository::loadStaffByToken(QString host,
                                                                              std::optional<qint64> deadlineMs) {
  const Json body = co_await getReferenceJson(*_client, std::move(host), QStringLiteral("/staff"), deadlineMs);
  if (hasError(body)) co_return ListAnswer<sales::StaffMember>::failed();
  try {
    ListAnswer<sales::StaffMember> answer;
    for (const Json& row : json::reqArray(body, "staffMembers")) {
      answer.items.push_back(sales::StaffMember::fromJson(row));
    }
    co_return answer;
  } catch (...) {
    co_return ListAnswer<sales::StaffMember>::failed();
  }
}

QCoro::Task<Json> StaffRepository::loadStaffDataForTerminal(QString host, std::optional<qint64> deadlineMs) {
  const Json body = co_await getReferenceJson(*_client, std::move(host), QStringLiteral("/staffForTerminal"),
                                               earlierBound(deadlineMs, staffForTerminalTimeoutMs));
  if (hasError(body)) co_return connectionError();
  const auto it = body.find("staffDataForTerminal");
  if (it == body.end() || !it->is_array()) co_return connectionError();
  Json answer = Json::object();
  answer["staffDataForTerminal"] = *it;
  co_return answer;
}

QCoro::Task<void> StaffRepository::saveStaffMembersToLocalStorage(
    std::vector<std::shared_ptr<sales::StaffMember>> items) {
  Json rows = Json::array();
  for (const auto& s : items) rows.push_back(s->toJson());
  co_await store::HiveWriteProtector::safePut(appDataBox(), store::Key("staffMembers"), store::Value::fromJson(rows));
}

std::vector<std::shared_ptr<sales::StaffMember>> StaffRepository::loadStaffMembersFromLocalStorage() const {
  std::vector<std::shared_ptr<sales::StaffMember>> out;
  const Json rows = appDataBox().getJson(store::Key("staffMembers"));
  if (rows.is_null()) return out;
  if (!rows.is_array()) json::fail("staffMembers", "a list");
  for (const Json& row : rows) out.push_back(sales::StaffMember::fromJson(row));
  return out;
}

}  // namespace zelmora::references
