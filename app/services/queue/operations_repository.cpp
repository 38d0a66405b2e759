#include "services/queue/operations_repository.h"

#include "services/cloud/interceptor_http_client.h"
#include "services/cloud/local_http.h"
#include "utils/debug_log.h"

#include <nlohmann/json.hpp>

#include <qcoro/qcorotask.h>

namespace zelmora::queue {

namespace {

Json answerOf(const cloud::HttpResponse& response) {
  if (response.statusCode != 200) return OperationsRepository::connectionError();
  auto decoded = tryParseJson(std::string_view(response.body.constData(), size_t(response.body.size())));
  if (!decoded) return OperationsRepository::connectionError();
  return std::move(*decoded);
}

}  // namespace

OperationsRepository::OperationsRepository()
    : OperationsRepository(std::make_unique<cloud::InterceptorHttpClient>(
          cloud::InterceptorHttpClient::Options{.attempts = 1})) {}

OperationsRepository::OperationsRepository(std::unique_ptr<cloud::HttpClient> client) : _client(std::move(client)) {}

OperationsRepository::~OperationsRepository() = default;

Json OperationsRepository::requestBody(const PendingOperation& operation) {
  Json body = Json::object();
  body["operation"] = operation.toJson();
  return body;
}

Json OperationsRepository::connectionError() {
  Json e = Json::object();
  e["error"] = "CONNECTION_ERROR";
  return e;
}

QCoro::Task<Json> OperationsRepository::upsertOperation(QString apiHost, PendingOperation operation) {
  const QUrl url(QStringLiteral("https://") + apiHost + QStringLiteral("/operation"));
  try {
    // The deadline aborts the request, so it cannot land behind a later run.
    cloud::HttpResponse response = co_await _client->post(url, jsonBytes(requestBody(operation)), {}, cloudDeadlineMs);
    co_return answerOf(response);
  } catch (const cloud::TimeoutException&) {
    debugLog(QStringLiteral("operation upload to the cloud timed out"));
  } catch (const std::exception&) {
  }
  co_return connectionError();
}

QCoro::Task<Json> OperationsRepository::upsertOperationOnTrellion(QString ipAddress, int port,
                                                                  PendingOperation operation) {
  const QUrl url = cloud::local_http::deviceUrl(ipAddress, port, QStringLiteral("/operation"));
  const cloud::HttpHeaders headers = cloud::local_http::jsonHeaders();
  try {
    cloud::HttpResponse response = co_await cloud::local_http::post(
        url, jsonBytes(requestBody(operation)), headers,
        relayBoxDeadlineMs, []() {
          cloud::HttpResponse timedOut;
          timedOut.statusCode = 408;
          timedOut.body = QByteArrayLiteral("{\"error\": \"CONNECTION_ERROR\"}");
          return timedOut;
        });
    co_return answerOf(response);
  } catch (const std::exception&) {
  }
  co_return connectionError();
}

}  // namespace zelmora::queue
