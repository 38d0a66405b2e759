#include "services/references/business_units_repository.h"

#include "services/cloud/interceptor_http_client.h"
#include "services/references/reference_http.h"

#include <qcoro/qcorotask.h>

namespace zelmora::references {

BusinessUnitsRepository::BusinessUnitsRepository() : _client(std::make_unique<cloud::InterceptorHttpClient>()) {}
BusinessUnitsRepository::~BusinessUnitsRepository() = default;

QCoro::Task<Json> BusinessUnitsRepository::loadBusinessUnitsWithToken(QString host, std::optional<qint64> deadlineMs) {
  co_return co_await getReferenceJson(*_client, std::move(host), QStringLiteral("/businessUnit"), earlierBound(deadlineMs, qint64(7000)));
}

}  // namespace zelmora::references
