/*
 * Builds the HTTP requests for stock documents and turns the answers into rows, a status with a
 * body, or an outcome. Requests go through the base class's client and get their address from
 * _url. Reading a period answers none for anything but a 200 with the expected array. Writing
 * wraps the document under the caller's key, and only _create sorts the answer into saved, refused
 * or unknown.
 */
#include "services/stock/stock_document_repository.h"

#include "services/cloud/interceptor_http_client.h"
#include "services/shifts/shifts_repository.h"

#include <QUrlQuery>

namespace zelmora::stock {

StockDocumentRepository::StockDocumentRepository(cloud::InterceptorHttpClient::Options options)
    : ReferenceRepository(std::make_unique<cloud::InterceptorHttpClient>(options)) {}

// The base class part is still alive while this body runs, so client() can be used here.
StockDocumentRepository::~StockDocumentRepository() { client().close(); }

QUrl StockDocumentRepository::_url(const QString& host, const QString& path) {
  QString origin = host;
  // A host that names its own scheme keeps it; a bare one gets https. The path is appended as is,
  // so it must bring its leading slash.
  if (!origin.contains(QStringLiteral("://"))) origin.prepend(QStringLiteral("https://"));
  return QUrl(origin + path);
}

QCoro::Task<std::optional<Json>> StockDocumentRepository::_loadPeriod(QString host, QString path, const char* listKey,
                                                                      DateTime start, DateTime end) {
  QUrlQuery q;
  // Plain local text without a zone: the cloud reads it in deviceTimezone.
  q.addQueryItem(QStringLiteral("startDate"), start.toLocal().toText());
  q.addQueryItem(QStringLiteral("endDate"), end.toLocal().toText());
  q.addQueryItem(QStringLiteral("deviceTimezone"), shifts::deviceTimezoneName());
  QUrl url = _url(host, path);
  url.setQuery(q);
  QCoro::Task<cloud::HttpResponse> getting = client().get(url);
  const cloud::HttpResponse answer = co_await std::move(getting);
  if (answer.statusCode != 200) co_return std::nullopt;
  const std::optional<Json> reply = tryParseJson(answer.body.toStdString());
  const Json* rows = reply && reply->is_object() ? json::member(*reply, listKey) : nullptr;
  // An empty array passes: a period without documents is a known result, unlike none.
  if (!rows || !rows->is_array()) co_return std::nullopt;
  co_return *rows;
}

QCoro::Task<StockDocumentRepository::Reply> StockDocumentRepository::_post(QString host, QString path,
                                                                           const char* key, Json document) {
  Json body = Json::object();
  body[key] = std::move(document);
  QCoro::Task<cloud::HttpResponse> posting = client().post(_url(host, path), jsonBytes(body));
  const cloud::HttpResponse answer = co_await std::move(posting);
  Reply reply;
  reply.statusCode = answer.statusCode;
  // An unreadable body becomes null, for which _statusCode200 answers false; the HTTP status is
  // kept either way.
  reply.body = tryParseJson(answer.body.toStdString()).value_or(Json());
  co_return reply;
}

QCoro::Task<CreateOutcome> StockDocumentRepository::_create(QString host, QString path, const char* key,
                                                            Json document) {
  Json body = Json::object();
  body[key] = std::move(document);
  QCoro::Task<cloud::HttpResponse> posting = client().post(_url(host, path), jsonBytes(body));
  const cloud::HttpResponse answer = co_await std::move(posting);
  co_return classifyCreateAnswer(answer.statusCode, answer.body);
}

bool StockDocumentRepository::_statusCode200(const Json& body) {
  const Json* code = body.is_object() ? json::member(body, "statusCode") : nullptr;
  // Compared as a double, so 200 and 200.0 both count, while the text "200" does not.
  return code && code->is_number() && code->get<double>() == 200;
}

}  // namespace zelmora::stock
