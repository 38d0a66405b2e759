/*
 * Lists, starts and finishes recognition operations in the cloud and fetches the keys for uploads.
 * Both loads ask the same path, one returning records and the other the JSON rows; start and
 * finish share sendOperation and differ only in the HTTP method. A status other than 200 becomes
 * an empty list, false or none. Nothing is caught here, so an exception from the client or the
 * parser reaches whoever awaits the task.
 */
#include "services/shipments/recognition_operations_repository.h"

#include "services/cloud/interceptor_http_client.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QUrl>
#include <QUrlQuery>

namespace zelmora::stock {

namespace {

QUrl rxCloudUrl(const QString& host, const QString& path) {
  QString origin = host;
  if (!origin.contains(QStringLiteral("://"))) origin.prepend(QStringLiteral("https://"));
  return QUrl(origin + path);
}

}  // namespace

RecognitionOperationsRepository::~RecognitionOperationsRepository() { client().close(); }

QCoro::Task<RecognitionOperationList> RecognitionOperationsRepository::loadRecognitionOperationsByToken(QString host) {
  QCoro::Task<cloud::HttpResponse> getting = client().get(rxCloudUrl(host, QStringLiteral("/recognitionOperation")));
  const cloud::HttpResponse answer = co_await std::move(getting);
  // The empty list also stands for a refused request, so it does not prove that no operation
  // exists.
  if (answer.statusCode != 200) co_return RecognitionOperationList{};
  co_return readRecognitionOperations(answer.body);
}

QCoro::Task<Json> RecognitionOperationsRepository::loadRecognitionOperationRowsByToken(QString host) {
  QCoro::Task<cloud::HttpResponse> getting = client().get(rxCloudUrl(host, QStringLiteral("/recognitionOperation")));
  const cloud::HttpResponse answer = co_await std::move(getting);
  if (answer.statusCode != 200) co_return Json::array();
  (void)readRecognitionOperations(answer.body);  // fails the load as a whole
  // The read above serves only as a check and its records are discarded; the body is parsed again
  // to get the rows as the cloud wrote them.
  Json reply = parseJson(answer.body);
  co_return std::move(reply["recognitionOperations"]);
}

QCoro::Task<bool> RecognitionOperationsRepository::sendOperation(QByteArray method, QString host,
                                                                 RecognitionOperation operation) {
  cloud::HttpRequest request;
  request.method = std::move(method);
  request.url = rxCloudUrl(host, QStringLiteral("/recognitionOperation"));
  request.headers = {{QByteArray("Content-Type"), QByteArray("application/json")}};
  // The nested braces make a map with one member, `recognitionOperation`, not a list of two
  // values.
  const Json body{{"recognitionOperation", operation.toJson()}};
  request.body = QByteArray::fromStdString(jsonText(body));
  QCoro::Task<cloud::HttpResponse> sending = client().fetch(std::move(request));
  const cloud::HttpResponse answer = co_await std::move(sending);
  // Only 200 counts as done; another success status such as 204 gives false.
  co_return answer.statusCode == 200;
}

QCoro::Task<bool> RecognitionOperationsRepository::startRecognitionOperation(QString host,
                                                                             RecognitionOperation operation) {
  // Not a coroutine itself: it hands on the task of sendOperation, whose frame owns the moved host
  // and operation after this function has returned.
  return sendOperation("POST", std::move(host), std::move(operation));
}

QCoro::Task<bool> RecognitionOperationsRepository::finishRecognitionOperation(QString host,
                                                                              RecognitionOperation operation) {
  // The DELETE names its operation in the body, in the same form as the start, and not in the URL.
  return sendOperation("DELETE", std::move(host), std::move(operation));
}

QCoro::Task<std::optional<Json>> RecognitionOperationsRepository::loadUploadPresignedKey(QString host,
                                                                                        QString objectKey) {
  // A key such as `a&b=c` is sent as `a%26b%3Dc` and so stays one value.
  QUrl url = rxCloudUrl(host, QStringLiteral("/recognitionOperationGetUploadKey"));
  // Encoded in full, so no part of the key can add a query item of its own.
  url.setQuery(QStringLiteral("objectKey=") + QString::fromLatin1(QUrl::toPercentEncoding(objectKey)),
               QUrl::StrictMode);
  QCoro::Task<cloud::HttpResponse> getting = client().get(url);
  const cloud::HttpResponse answer = co_await std::move(getting);
  if (answer.statusCode != 200) co_return std::nullopt;
  Json reply = parseJson(answer.body);
  if (!reply.is_object()) json::fail("reply", "a map");
  co_return reply;
}

}  // namespace zelmora::stock
