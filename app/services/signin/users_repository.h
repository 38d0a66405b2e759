#pragma once
// The client of the cloud's sign-in endpoints: a terminal signs in with its
// cloud prefix and password, a staff member asks for and confirms an SMS code,
// stored staff and terminal tokens are checked, and a terminal token is
// released at sign-out. It keeps no session state: every call takes the host
// and the values it sends, and answers the decoded reply object or a map with
// one "error" code. No call throws.
//
//   UsersRepository users;
//   Json reply = co_await users.cloudTerminalLogin(publicHost, mobileHost, apiType, prefix, password, {});
//   if (reply.contains("error")) ... // "ERROR_INVALID_CREDENTIALS_CLOUD_LOGIN", "CONNECTION_ERROR", ...

#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace zelmora::cloud {
class CloudKeyValues;
class InterceptorHttpClient;
}  // namespace zelmora::cloud

namespace zelmora::signin {

// Error codes the repository makes itself (the server's own ones pass through).
inline constexpr const char* kConnectionError = "CONNECTION_ERROR";
inline constexpr const char* kTerminalUsed = "ERROR_TERMINAL_USED";
inline constexpr const char* kInvalidCredentials = "ERROR_INVALID_CREDENTIALS_CLOUD_LOGIN";
inline constexpr const char* kUnreachableCloudLogin = "ERROR_UNREACHABLE_CLOUD_LOGIN";
inline constexpr const char* kUnknown = "unknown";
inline constexpr const char* kInvalidToken = "ERROR_INVALID_TOKEN";
inline constexpr const char* kInvalidTerminalToken = "ERROR_INVALID_TERMINAL_TOKEN";
inline constexpr const char* kNoConnection = "ERROR_NO_CONNECTION";

// {"error": code}
Json errorReply(const char* code);
// The reply's "error" when it is a text; empty otherwise (also for no "error").
QString replyError(const Json& reply);
bool hasError(const Json& reply);

class UsersRepository final {
 public:
  // Both token checks are bounded by this, retries included.
  static constexpr qint64 tokenCheckTimeoutMs = 5000;

  // `session`: what the cloud client reads its headers from (the app's
  // cloudInformationBox when null).
  explicit UsersRepository(std::shared_ptr<cloud::CloudKeyValues> session = nullptr);
  ~UsersRepository();
  UsersRepository(const UsersRepository&) = delete;
  UsersRepository& operator=(const UsersRepository&) = delete;

  // POST /cloudLogin to the mobile API host ("cloud": the public one, Base64 body).
  QCoro::Task<Json> cloudTerminalLogin(QString publicApiHost, QString mobileApiHost, QString apiType,
                                       QString cloudPrefix, QString terminalPassword,
                                       std::optional<QString> pushToken);
  // POST /phoneLoginSendOTP; the server's reply whatever its status.
  QCoro::Task<Json> sendOTP(QString host, QString apiType, QString phoneNumber,
                            std::optional<QString> fcmToken = std::nullopt,
                            std::optional<bool> forceSMS = std::nullopt);
  // POST /phoneLoginAuthorizeOTP; the server's reply whatever its status.
  QCoro::Task<Json> signInWithOTP(QString host, QString apiType, QString phone, QString smsCode,
                                  std::optional<QString> pushToken);
  // POST /phoneLoginVerifyToken through the cloud client: 200 → the reply,
  // 403 → "ERROR_INVALID_TOKEN", anything else → "CONNECTION_ERROR".
  QCoro::Task<Json> verifyPhoneToken(QString host, QString apiType, std::optional<QString> cloudPrefix,
                                     QString staffToken);
  // GET /terminalVerifyToken: a 2xx reply → the reply (valid unless it holds
  // "error"); 400/401/403 → "ERROR_INVALID_TERMINAL_TOKEN"; no answer within
  // 5 s → "ERROR_NO_CONNECTION"; any other status or failure → "CONNECTION_ERROR".
  QCoro::Task<Json> verifyTerminalToken(QString host, QString terminalToken);
  // GET /terminalFreeToken; every failure is ignored.
  QCoro::Task<void> freeTerminalToken(QString host, QString terminalToken);

 private:
  std::unique_ptr<cloud::InterceptorHttpClient> _client;
};

// The request body as sent: the JSON text, or its Base64 when `apiType` is "cloud".
QByteArray signInRequestBody(const Json& body, const QString& apiType);

}  // namespace zelmora::signin
