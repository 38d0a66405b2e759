/*
 * Sends the sign-in requests and folds failures into JSON replies with an "error" entry, so
 * callers inspect the reply instead of catching exceptions. Small helpers build the requests; most
 * of these run through plainExchange() on a client made for that one request, while the phone
 * token check uses the member client that holds the session. The one-time-code calls hand over the
 * server's reply whatever its status, whereas the terminal login and the token checks translate
 * the status into an error code first.
 */
#include "services/signin/users_repository.h"

#include "services/cloud/interceptor_http_client.h"
#include "services/cloud/plain_http_client.h"
#include "utils/debug_log.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <exception>

namespace zelmora::signin {

namespace {

// The host comes without a scheme and the path with its leading slash.
QUrl endpoint(const QString& host, const char* path) {
  return QUrl(QStringLiteral("https://") + host + QString::fromLatin1(path));
}

cloud::HttpHeaders baseHeaders() {
  return {{"Content-Type", "application/json; charset=UTF-8"}, {"X-Zelmora-Client", "terminal"}};
}

cloud::HttpHeaders bearerHeaders(const QString& token) {
  cloud::HttpHeaders h = baseHeaders();
  h.append({"Authorization", "Bearer " + token.toUtf8()});
  return h;
}

// Replies are UTF-8 JSON whatever the content type says; only an object is a
// reply, anything else reads as CONNECTION_ERROR.
Json decodeReplyOrConnectionError(const QByteArray& body) {
  auto parsed = tryParseJson(std::string_view(body.constData(), size_t(body.size())));
  if (!parsed || !parsed->is_object()) return errorReply(kConnectionError);
  return std::move(*parsed);
}

// A request that carries the terminal's token.
cloud::HttpRequest bearerRequest(const QString& host, const char* path, const QString& token) {
  cloud::HttpRequest r;
  r.url = endpoint(host, path);
  r.headers = bearerHeaders(token);
  return r;
}

// Logs the path alone, which keeps the host, the tokens and the request body out of the log.
void logFailure(const char* path) {
  debugLog(QStringLiteral("sign-in request failed: ") + QString::fromLatin1(path));
}

// One request on a fresh plain client, closed afterwards: no retries, no
// reachability check, no time-out unless given.
QCoro::Task<std::optional<cloud::HttpResponse>> plainExchange(cloud::HttpRequest request, const char* path,
                                                              std::optional<qint64> deadlineMs = std::nullopt,
                                                              bool* timedOut = nullptr) {
  auto client = std::make_unique<cloud::PlainHttpClient>();
  std::optional<cloud::HttpResponse> out;
  try {
    out = co_await client->fetch(std::move(request), deadlineMs);
  } catch (const cloud::TimeoutException&) {
    // The flag is what tells a time-out from other failures; both come back as none.
    if (timedOut) *timedOut = true;
    logFailure(path);
  } catch (const std::exception&) {
    logFailure(path);
  }
  // Reached after a failure too, since the handlers above swallow the exception.
  client->close();
  if (out && out->statusCode < 100) out.reset();  // the connection went before any status line
  co_return out;
}

cloud::HttpRequest postRequest(const QString& host, const char* path, const Json& body, const QString& apiType) {
  cloud::HttpRequest r;
  r.method = "POST";
  r.url = endpoint(host, path);
  r.headers = baseHeaders();
  r.body = signInRequestBody(body, apiType);
  return r;
}

// The server's reply whatever its status; CONNECTION_ERROR without a readable one.
QCoro::Task<Json> passThrough(cloud::HttpRequest request, const char* path) {
  auto reply = co_await plainExchange(std::move(request), path);
  if (!reply) co_return errorReply(kConnectionError);
  co_return decodeReplyOrConnectionError(reply->body);
}

}  // namespace

// A list holding one pair that starts with a string becomes an object in nlohmann's JSON, here
// {"error": code}.
Json errorReply(const char* code) { return Json{{"error", code}}; }

// Empty means that there is no error text, not that there is no error: {"error": 5} and a reply
// that is not an object both give an empty string. Use hasError() to decide whether a reply
// failed.
QString replyError(const Json& reply) {
  if (!reply.is_object()) return {};
  const auto it = reply.find("error");
  if (it == reply.end() || !it->is_string()) return {};
  return qs(it->get<std::string>());
}

// A reply that is not an object counts as failed, while an "error" of null counts as success.
bool hasError(const Json& reply) {
  if (!reply.is_object()) return true;
  const auto it = reply.find("error");
  return it != reply.end() && !it->is_null();
}

// The "cloud" API type takes the JSON text in Base64, so {"a":1} goes out as eyJhIjoxfQ==; any
// other type takes it as it is.
QByteArray signInRequestBody(const Json& body, const QString& apiType) {
  QByteArray text = jsonBytes(body);
  if (apiType == QLatin1String("cloud")) return text.toBase64();
  return text;
}

// The session goes to the member client; requests made through plainExchange() do not use it.
UsersRepository::UsersRepository(std::shared_ptr<cloud::CloudKeyValues> session)
    : _client(std::make_unique<cloud::InterceptorHttpClient>(cloud::InterceptorHttpClient::Options{},
                                                              std::move(session))) {}

UsersRepository::~UsersRepository() {
  if (_client) _client->close();
}

QCoro::Task<Json> UsersRepository::cloudTerminalLogin(QString publicApiHost, QString mobileApiHost, QString apiType,
                                                      QString cloudPrefix, QString terminalPassword,
                                                      std::optional<QString> pushToken) {
  const Json body{{"cloudPrefix", u8(cloudPrefix)},
                  {"terminalPassword", u8(terminalPassword)},
                  {"fcmToken", textOrNull(pushToken)}};
  // The API type picks the host here and the body's encoding in postRequest(), so the same value
  // has to reach both.
  const QString host = apiType == QLatin1String("cloud") ? publicApiHost : mobileApiHost;
  cloud::HttpRequest request = postRequest(host, "/cloudLogin", body, apiType);
  auto reply = co_await plainExchange(std::move(request), "/cloudLogin");
  if (!reply) co_return errorReply(kConnectionError);
  // Outside 200 the server's body is ignored and the status alone picks the code; a 500, for
  // example, ends as kUnknown.
  switch (reply->statusCode) {
    case 200: {
      co_return decodeReplyOrConnectionError(reply->body);
    }
    case 406: co_return errorReply(kTerminalUsed);
    case 403: co_return errorReply(kInvalidCredentials);
    case 502: co_return errorReply(kUnreachableCloudLogin);
    default: co_return errorReply(kUnknown);
  }
}

QCoro::Task<Json> UsersRepository::sendOTP(QString host, QString apiType, QString phoneNumber,
                                           std::optional<QString> fcmToken, std::optional<bool> forceSMS) {
  // `forceSMS` has three states on the wire: true, false, and null when the caller did not choose.
  const Json body{{"phoneNumber", u8(phoneNumber)},
                  {"zelmoraFcmToken", textOrNull(fcmToken)},
                  {"forceSMS", forceSMS ? Json(*forceSMS) : Json(nullptr)},
                  {"type", "zelmoraLogin"}};
  cloud::HttpRequest request = postRequest(host, "/phoneLoginSendOTP", body, apiType);
  // An error the server describes in, say, a 400 body reaches the caller unchanged, because the
  // status is not looked at.
  co_return co_await passThrough(std::move(request), "/phoneLoginSendOTP");
}

QCoro::Task<Json> UsersRepository::signInWithOTP(QString host, QString apiType, QString phone, QString smsCode,
                                                 std::optional<QString> pushToken) {
  const Json body{{"phone", u8(phone)},
                  {"smsCode", u8(smsCode)},
                  {"zelmoraFcmToken", textOrNull(pushToken)},
                  {"apiVersion", 2},
                  {"type", "zelmoraLogin"}};
  cloud::HttpRequest request = postRequest(host, "/phoneLoginAuthorizeOTP", body, apiType);
  co_return co_await passThrough(std::move(request), "/phoneLoginAuthorizeOTP");
}

QCoro::Task<Json> UsersRepository::verifyPhoneToken(QString host, QString apiType,
                                                    std::optional<QString> cloudPrefix, QString staffToken) {
  const Json body{{"staffToken", u8(staffToken)}, {"targetCloudPrefix", textOrNull(cloudPrefix)}, {"apiVersion", 2}};
  cloud::HttpRequest r = postRequest(host, "/phoneLoginVerifyToken", body, apiType);
  std::optional<cloud::HttpResponse> reply;
  try {
    reply = co_await _client->fetch(std::move(r), tokenCheckTimeoutMs);
  } catch (const std::exception&) {
    logFailure("/phoneLoginVerifyToken");
  }
  // Covers both an exception, which leaves the reply empty, and a connection that ended before a
  // status line.
  if (!reply || reply->statusCode < 100) co_return errorReply(kConnectionError);
  // Of the statuses, 403 alone is taken as a verdict on the token. A 401 or a 500 reads as a
  // connection error, so callers must not treat that code as a rejected token.
  if (reply->statusCode == 403) co_return errorReply(kInvalidToken);
  if (reply->statusCode != 200) co_return errorReply(kConnectionError);
  co_return decodeReplyOrConnectionError(reply->body);
}

QCoro::Task<Json> UsersRepository::verifyTerminalToken(QString host, QString terminalToken) {
  cloud::HttpRequest r = bearerRequest(host, "/terminalVerifyToken", terminalToken);
  bool timedOut = false;
  auto reply = co_await plainExchange(std::move(r), "/terminalVerifyToken", tokenCheckTimeoutMs, &timedOut);
  // Tested before the empty reply, because a timed-out exchange returns none as well and would
  // otherwise be reported as kConnectionError.
  if (timedOut) co_return errorReply(kNoConnection);
  if (!reply) co_return errorReply(kConnectionError);
  const int status = reply->statusCode;
  // These three statuses are read as the server turning the token down.
  if (status == 400 || status == 401 || status == 403) co_return errorReply(kInvalidTerminalToken);
  // Only a 2xx answer confirms a token: anything else (a proxy's 500 page,
  // a 404 of a misrouted host) says nothing about it and keeps the session.
  if (status < 200 || status > 299) co_return errorReply(kConnectionError);
  // A 2xx without a JSON object, such as an empty 204, still ends as CONNECTION_ERROR.
  co_return decodeReplyOrConnectionError(reply->body);
}

QCoro::Task<void> UsersRepository::freeTerminalToken(QString host, QString terminalToken) {
  cloud::HttpRequest r = bearerRequest(host, "/terminalFreeToken", terminalToken);
  // The reply is dropped, so the caller cannot tell whether the token was released; a failed
  // request is merely logged. No deadline is passed either, so the wait has no limit set here.
  co_await plainExchange(std::move(r), "/terminalFreeToken");
}

}  // namespace zelmora::signin
