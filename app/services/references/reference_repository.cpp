/*
 * Joins a repository's own HTTP client with the app's data box: answers come in through _getJson,
 * and stored lists pass through _storedRows and _putStoredRows.
 */
#include "services/references/reference_repository.h"

#include "services/cloud/interceptor_http_client.h"
#include "services/store/store.h"

namespace zelmora::references {

ReferenceRepository::ReferenceRepository() : _client(std::make_unique<cloud::InterceptorHttpClient>()) {}
ReferenceRepository::ReferenceRepository(std::unique_ptr<cloud::InterceptorHttpClient> client)
    : _client(std::move(client)) {}
// Defined here, where InterceptorHttpClient is complete: reference_http.h only forward-declares
// it, and unique_ptr needs the full type to delete it.
ReferenceRepository::~ReferenceRepository() = default;

QCoro::Task<Json> ReferenceRepository::_getJson(QString host, QString path, std::optional<qint64> deadlineMs) {
  // The task works on *_client by reference, so the repository must outlive it.
  return getReferenceJson(*_client, std::move(host), std::move(path), deadlineMs);
}

Json ReferenceRepository::_storedRows(const char* key) {
  const Json rows = appDataBox().getJson(store::Key(key));
  if (rows.is_null()) return Json::array();
  if (!rows.is_array()) json::fail(key, "a list");
  return rows;
}

QCoro::Task<void> ReferenceRepository::_putStoredRows(const char* key, Json rows) {
  // A coroutine, so that a closed box fails the awaited task rather than the call.
  QCoro::Task<void> put =
      store::HiveWriteProtector::safePut(appDataBox(), store::Key(key), store::Value::fromJson(rows));
  co_await put;
}

}  // namespace zelmora::references
