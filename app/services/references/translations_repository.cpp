/*
 * Fetches the media items from the cloud and keeps a local copy of them as one JSON list. The two
 * sources report trouble differently: a bad cloud answer becomes a failed ListAnswer, while the
 * local read catches nothing, so its errors reach the caller. Saving and local reading are tied
 * together by the "translations" key and by the record's toJson and fromJson.
 */
#include "services/references/translations_repository.h"

#include "services/cloud/interceptor_http_client.h"
#include "services/references/reference_http.h"
#include "services/store/store.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::references {

TranslationsRepository::TranslationsRepository() : _client(std::make_unique<cloud::InterceptorHttpClient>()) {}
TranslationsRepository::~TranslationsRepository() = default;

QCoro::Task<ListAnswer<sales::Translation>> TranslationsRepository::loadTranslations(QString host,
                                                                                     std::optional<qint64> deadlineMs) {
  const Json body = co_await getReferenceJson(*_client, std::move(host), QStringLiteral("/translation"), deadlineMs);
  if (hasError(body)) co_return ListAnswer<sales::Translation>::failed();
  // A row that throws discards the rows read before it, so the caller gets the whole list or a
  // failure. An empty list is a success with no items.
  try {
    ListAnswer<sales::Translation> answer;
    for (const Json& row : json::reqArray(body, "translations")) {
      answer.items.push_back(sales::Translation::fromJson(row));
    }
    co_return answer;
  } catch (...) {
    co_return ListAnswer<sales::Translation>::failed();
  }
}

// The items are taken by value so that the coroutine owns them across its suspension. None may be
// null, as each is dereferenced.
QCoro::Task<void> TranslationsRepository::saveTranslationsToLocalStorage(
    std::vector<std::shared_ptr<sales::Translation>> items) {
  Json rows = Json::array();
  for (const auto& t : items) rows.push_back(t->toJson());
  co_await store::HiveWriteProtector::safePut(appDataBox(), store::Key("translations"), store::Value::fromJson(rows));
}

std::vector<std::shared_ptr<sales::Translation>> TranslationsRepository::loadTranslationsFromLocalStorage() const {
  std::vector<std::shared_ptr<sales::Translation>> out;
  const Json rows = appDataBox().getJson(store::Key("translations"));
  // Nothing stored yet reads as an empty list; any other value that is not a list is reported as
  // an error.
  if (rows.is_null()) return out;
  if (!rows.is_array()) json::fail("translations", "a list");
  for (const Json& row : rows) out.push_back(sales::Translation::fromJson(row));
  return out;
}

}  // namespace zelmora::references
