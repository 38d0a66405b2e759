#pragma once
// The cloud calls the session needs: checking the stored tokens and releasing
// the terminal token. The sign-in client implements them and installs itself
// on the state object (setSessionCloudCalls).

#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

#include <optional>

namespace zelmora::session {

class SessionCloudCalls {
 public:
  virtual ~SessionCloudCalls() = default;
  // GET /terminalVerifyToken on the mobile API host; the cloud's verdict or body.
  virtual QCoro::Task<Json> verifyTerminalToken(QString mobileApiHost, QString terminalToken) = 0;
  // POST /phoneLoginVerifyToken on the public API host.
  virtual QCoro::Task<Json> verifyPhoneToken(QString publicApiHost, QString apiType,
                                             std::optional<QString> cloudPrefix, QString staffToken) = 0;
  // GET /terminalFreeToken on the mobile API host; failures are swallowed.
  virtual QCoro::Task<void> freeTerminalToken(QString mobileApiHost, QString terminalToken) = 0;
};

}  // namespace zelmora::session
