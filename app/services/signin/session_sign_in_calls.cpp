/*
 * Passes the session's cloud calls on to one sign-in repository, which sends the requests and
 * turns failures into error replies. This object has to live until a call has finished, because
 * the running task works on its repository.
 */
#include "services/signin/session_sign_in_calls.h"

#include "services/signin/users_repository.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::signin {

SessionSignInCalls::SessionSignInCalls() : _users(std::make_unique<UsersRepository>()) {}
// Defined here because deleting through the unique_ptr needs the full UsersRepository, which the
// header just declares.
SessionSignInCalls::~SessionSignInCalls() = default;

QCoro::Task<Json> SessionSignInCalls::verifyTerminalToken(QString mobileApiHost, QString terminalToken) {
  co_return co_await _users->verifyTerminalToken(std::move(mobileApiHost), std::move(terminalToken));
}

QCoro::Task<Json> SessionSignInCalls::verifyPhoneToken(QString publicApiHost, QString apiType,
                                                       std::optional<QString> cloudPrefix, QString staffToken) {
  co_return co_await _users->verifyPhoneToken(std::move(publicApiHost), std::move(apiType), std::move(cloudPrefix),
                                              std::move(staffToken));
}

QCoro::Task<void> SessionSignInCalls::freeTerminalToken(QString mobileApiHost, QString terminalToken) {
  co_await _users->freeTerminalToken(std::move(mobileApiHost), std::move(terminalToken));
}

}  // namespace zelmora::signin
