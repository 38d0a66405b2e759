#pragma once
// The session's cloud calls (token checks and the token release) answered by
// the sign-in client; the root view installs one on the state object.

#include "services/session/session_cloud_calls.h"

#include <memory>

namespace zelmora::signin {

class UsersRepository;

class SessionSignInCalls final : public session::SessionCloudCalls {
 public:
  SessionSignInCalls();
  ~SessionSignInCalls() override;
  QCoro::Task<Json> verifyTerminalToken(QString mobileApiHost, QString terminalToken) override;
  QCoro::Task<Json> verifyPhoneToken(QString publicApiHost, QString apiType, std::optional<QString> cloudPrefix,
                                     QString staffToken) override;
  QCoro::Task<void> freeTerminalToken(QString mobileApiHost, QString terminalToken) override;

 private:
  std::unique_ptr<UsersRepository> _users;
};

}  // namespace zelmora::signin
