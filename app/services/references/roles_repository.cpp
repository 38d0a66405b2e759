/*
 * Loads the staff roles from the cloud with a single GET and reads them into records, giving
 * either the full list or a failed answer.
 */
#include "services/references/roles_repository.h"

#include "services/cloud/interceptor_http_client.h"
#include "services/references/reference_http.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::references {

RolesRepository::RolesRepository() : _client(std::make_unique<cloud::InterceptorHttpClient>()) {}
RolesRepository::~RolesRepository() = default;

QCoro::Task<ListAnswer<sales::Role>> RolesRepository::loadRolesByToken(QString host) {
  const Json body = co_await getReferenceJson(*_client, std::move(host), QStringLiteral("/role"), std::nullopt);
  if (hasError(body)) co_return ListAnswer<sales::Role>::failed();
  // An exception from reqArray or from any row drops the roles already read, so no partial list
  // gets out.
  try {
    ListAnswer<sales::Role> answer;
    for (const Json& row : json::reqArray(body, "roles")) answer.items.push_back(sales::Role::fromJson(row));
    co_return answer;
  } catch (...) {
    co_return ListAnswer<sales::Role>::failed();
  }
}

}  // namespace zelmora::references
