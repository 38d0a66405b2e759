/*
 * Fetches a reference as JSON over HTTPS and folds failures into one error object. Callers test
 * the answer with hasError instead of catching. The box accessors work the other way and throw.
 */
#include "services/references/reference_http.h"

#include "services/cloud/interceptor_http_client.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QUrl>

namespace zelmora::references {

Json connectionError() { return Json{{"error", "CONNECTION_ERROR"}}; }

// A body that is not an object counts as an error, while {"error": null} does not.
bool hasError(const Json& answer) {
  if (!answer.is_object()) return true;
  const auto it = answer.find("error");
  return it != answer.end() && !it->is_null();
}

// A missing bound sets no limit: none and 7000 give 7000, 10000 and 7000 give 7000, and two
// missing bounds give none.
std::optional<qint64> earlierBound(std::optional<qint64> a, std::optional<qint64> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

QCoro::Task<Json> getReferenceJson(cloud::InterceptorHttpClient& client, QString host, QString path,
                                   std::optional<qint64> deadlineMs) {
  try {
    const cloud::HttpResponse answer = co_await client.get(QUrl(QStringLiteral("https://") + host + path), {}, deadlineMs);
    if (answer.statusCode != 200) co_return connectionError();
    co_return parseJson(answer.body);
  } catch (...) {
    co_return connectionError();
  }
}

}  // namespace zelmora::references

#include "services/store/store.h"

namespace zelmora::references {

namespace {
store::Box& openBox(const char* name) {
  store::Store* s = store::Store::instance();
  store::Box* box = s ? s->box(QString::fromLatin1(name)) : nullptr;
  // No store, no such box and a closed box all end in the same BoxError.
  if (!box || !box->isOpen()) throw store::BoxError(std::string(name) + " is not open");
  return *box;
}
}  // namespace

store::Box& appDataBox() { return openBox(store::boxes::dataBox); }
store::Box& appCloudInformationBox() { return openBox(store::boxes::cloudInformationBox); }

}  // namespace zelmora::references
