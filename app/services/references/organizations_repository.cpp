#include "services/references/organizations_repository.h"

#include "services/cloud/interceptor_http_client.h"
#include "services/references/reference_http.h"

#include <qcoro/qcorotask.h>

namespace zelmora::references {

OrganizationsRepository::OrganizationsRepository() : _client(std::make_unique<cloud::InterceptorHttpClient>()) {}
OrganizationsRepository::~OrganizationsRepository() = default;

QCoro::Task<Json> OrganizationsRepository::loadOrganizationsWithToken(QString host, std::optional<qint64> deadlineMs) {
  co_return co_await getReferenceJson(*_client, std::move(host), QStringLiteral("/organization"), earlierBound(deadlineMs, std::nullopt));
}

}  // namespace zelmora::references
