// The stored session: tokens, cloud prefix, terminal data and the signed-in staff member.

#include "state/app_state_model.h"
#include "state/session/app_state_model_session.h"
#include "services/session/session_cloud_calls.h"
#include "services/session/session_keys.h"
#include "services/session/session_store.h"
#include "services/store/value.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora {

namespace k = session::keys;

using session::key;

namespace {
// Keeps the sign-in state in the session store and asks the cloud whether the stored tokens still
// hold. Tokens, terminal data and prefixes are read from the store on every call, while the cloud
// prefix also has a copy in _cloudPrefix that changes only when loadCloudPrefixFromStorage runs. A
// server reply enters through updateStaffInfoFromServer, which parses it, hands the parts to
// setTokensAndCloudPrefix and then sets the staff member. The two verify calls answer with a
// CONNECTION_ERROR object instead of throwing, so callers have one kind of result to examine.
Json connectionError() { return Json{{"error", "CONNECTION_ERROR"}}; }
}  // namespace

std::optional<QString> AppStateSession::getTerminalToken() const { return _sessionStore->text(key(k::terminalToken)); }
std::optional<QString> AppStateSession::getStaffToken() const { return _sessionStore->text(key(k::staffToken)); }
std::optional<QString> AppStateSession::getTerminalId() const { return _sessionStore->text(key(k::terminalId)); }
std::optional<QString> AppStateSession::getTerminalName() const { return _sessionStore->text(key(k::terminalName)); }
std::optional<QString> AppStateSession::getTerminalOrganization() const {
  return _sessionStore->text(key(k::terminalOrganization));
}

std::optional<QStringList> AppStateSession::getStaffAvailableCloudPrefixes() const {
  return _sessionStore->textList(key(k::staffAvailableCloudPrefixes));
}

// The returned function looks the id up at each call, so it follows later changes. It holds a
// plain pointer to this object and must not be called after the object is gone.
std::function<std::optional<QString>()> AppStateSession::terminalIdReader() const {
  const AppStateSession* area = this;
  return [area] { return area->getTerminalId(); };
}

QCoro::Task<void> AppStateSession::saveTerminalTokenToStorage(std::optional<QString> token) {
  co_await _sessionStore->putText(key(k::terminalToken), std::move(token));
  // Tokens are flushed before the task completes, a step that the setters for the terminal id,
  // name and organization leave out.
  co_await _sessionStore->flush();
}

QCoro::Task<void> AppStateSession::setStaffToken(std::optional<QString> token) {
  co_await _sessionStore->putText(key(k::staffToken), std::move(token));
  co_await _sessionStore->flush();
}

QCoro::Task<void> AppStateSession::setInternalApiToken(std::optional<QString> token) {
  // Nothing reads the API token back, so it is not kept in the store; only an
  // old stored copy is removed.
  (void)token;
  // Looking first avoids a removal when there is no old copy.
  if (_sessionStore->get(key(k::internalApiToken))) co_await _sessionStore->remove(key(k::internalApiToken));
}

QCoro::Task<void> AppStateSession::setStaffAvailableCloudPrefixes(std::optional<QStringList> prefixes) {
  // No list and an empty list are different: the first removes the entry, the second stores a list
  // with no items.
  if (!prefixes) {
    co_await _sessionStore->remove(key(k::staffAvailableCloudPrefixes));
    co_return;
  }
  store::Value::List items;
  for (const QString& p : *prefixes) items.emplace_back(p);
  // The list kind is given explicitly, so even an empty list is written as a list of texts.
  co_await _sessionStore->put(key(k::staffAvailableCloudPrefixes),
                              store::Value::list(std::move(items), store::Value::ListKind::Text));
}

QCoro::Task<void> AppStateSession::setTerminalId(std::optional<QString> id) {
  co_await _sessionStore->putText(key(k::terminalId), std::move(id));
}

QCoro::Task<void> AppStateSession::setTerminalName(std::optional<QString> name) {
  co_await _sessionStore->putText(key(k::terminalName), std::move(name));
}

QCoro::Task<void> AppStateSession::setTerminalOrganization(std::optional<QString> organizationId) {
  // The comparison has to come before the write: afterwards the stored value would equal the new
  // one, and organizationId would already be moved from. Setting the same organization again
  // leaves the kitchen pages where they are.
  if (getTerminalOrganization() != organizationId) self().resetKitchenPagination();
  co_await _sessionStore->putText(key(k::terminalOrganization), std::move(organizationId));
}

QCoro::Task<void> AppStateSession::saveCloudPrefixToStorage(std::optional<QString> prefix) {
  const std::optional<QString> stored = _sessionStore->text(key(k::cloudPrefix));
  // Every full pass hands the same prefix again: only a new one is written (a write is a synced append).
  if (stored == prefix) co_return;
  // The _cloudPrefix member is not updated by this write; setTokensAndCloudPrefix reloads it after
  // each call.
  co_await _sessionStore->putText(key(k::cloudPrefix), prefix);
  co_await self().resetCatalogs();
}

// Replaces the cached prefix even when the store has none, in which case the member becomes empty.
void AppStateSession::loadCloudPrefixFromStorage() { _cloudPrefix = _sessionStore->text(key(k::cloudPrefix)); }

QCoro::Task<void> AppStateSession::setTokensAndCloudPrefix(std::optional<QString> apiToken,
                                                           TokensAndCloudPrefix values) {
  // Each part is applied only if present, so an absent field leaves its stored value alone. The
  // prefix goes first, so that the later steps, staff data among them, already run under the new
  // one.
  if (values.cloudPrefix) {
    co_await saveCloudPrefixToStorage(values.cloudPrefix);
    loadCloudPrefixFromStorage();
  }
  if (apiToken) co_await setInternalApiToken(apiToken);
  if (values.terminalToken) co_await saveTerminalTokenToStorage(values.terminalToken);
  if (values.staffDataForTerminal) {
    // A named value: a temporary inside the co_await expression is not safe with this compiler.
    const Json list = *values.staffDataForTerminal;
    co_await self().setStaffDataForTerminal(list);
  }
  if (values.staffToken) co_await setStaffToken(values.staffToken);
  if (values.staffAvailableCloudPrefixes) {
    co_await setStaffAvailableCloudPrefixes(values.staffAvailableCloudPrefixes);
    // Reloaded so that the test below judges the stored prefix and not an outdated member.
    loadCloudPrefixFromStorage();
    // A prefix is picked from the list only when none is set. With the list "a", "b" and nothing
    // stored, "a" is saved and loaded; with "b" already stored, "b" stays.
    if (!_cloudPrefix && !values.staffAvailableCloudPrefixes->isEmpty()) {
      co_await saveCloudPrefixToStorage(values.staffAvailableCloudPrefixes->first());
      loadCloudPrefixFromStorage();
    }
  }
}

QCoro::Task<void> AppStateSession::setTerminalData(TerminalData data) {
  // For the guarded fields an absent value means no change, so a partial TerminalData does not
  // disturb what is stored.
  if (data.terminalId) co_await setTerminalId(data.terminalId);
  if (data.terminalName) co_await setTerminalName(data.terminalName);
  if (data.terminalOrganization) co_await setTerminalOrganization(data.terminalOrganization);
  if (data.canEditAvailabilityForAllOrganizations) {
    co_await setTerminalCanEditAvailabilityForAllOrganizations(data.canEditAvailabilityForAllOrganizations);
  }
  if (data.canGrabOrdersFromAllOrganizations) {
    co_await setTerminalCanGrabOrdersFromAllOrganizations(data.canGrabOrdersFromAllOrganizations);
  }
  if (data.useTableMode) co_await setTableModeOn(data.useTableMode);
  if (data.printPrecheck) co_await setTerminalPrintPrecheckEnabled(data.printPrecheck);
  if (data.printElectronicQueueNumberOnFiscalCheck) {
    co_await setTerminalPrintElectronicQueueNumberOnFiscalCheckEnabled(data.printElectronicQueueNumberOnFiscalCheck);
  }
  // Not guarded by a presence test: an empty value is handed to the setter too, unlike the fields
  // around it. The write-off flag below is treated the same way.
  co_await setTerminalPrintProductInformationOnFiscalCheckEnabled(data.printProductInformationOnFiscalCheck);
  if (data.openCashDrawer) co_await setTerminalOpenCashDrawerEnabled(data.openCashDrawer);
  co_await setTerminalAllowWriteoffsWithoutPhoto(data.allowWriteoffsWithoutPhoto);
  if (data.displayMode) co_await setTerminalDisplayModeEnabled(data.displayMode);
  if (data.displayModeTerminalId) co_await setDisplayModeTerminalId(data.displayModeTerminalId);
}

QCoro::Task<void> AppStateSession::updateStaffInfoFromServer(Json reply) {
  TokensAndCloudPrefix values;
  std::optional<QString> apiToken;
  // A reply that is not an object leaves all values empty, so the call below changes nothing in
  // the store.
  if (reply.is_object()) {
    apiToken = json::optString(reply, "apiToken");
    values.staffToken = json::optString(reply, "staffToken");
    if (const Json* prefixes = json::optArray(reply, "cloudPrefixes")) {
      QStringList list;
      for (const Json& p : *prefixes) {
        // The list is checked before anything is written, so an entry that is not text throws
        // while the stored session is still as it was.
        if (!p.is_string()) throw JsonReadError("cloudPrefixes: expected a list of texts");
        list.append(qs(p.get<std::string>()));
      }
      values.staffAvailableCloudPrefixes = list;
    }
  }
  co_await setTokensAndCloudPrefix(apiToken, std::move(values));
  // Tested after the store was updated, so a prefix or token from an earlier sign-in counts as
  // well. The staff member is built from *_cloudPrefix, which must therefore have a value past
  // this line.
  if (!_cloudPrefix || !getStaffToken()) co_return;
  const Json* info = reply.is_object() ? json::member(reply, "staffInfo") : nullptr;
  // With a prefix and a staff token present, staffInfo is mandatory and its absence is an error
  // for the caller to catch.
  if (!info || !info->is_object()) throw JsonReadError("staffInfo: expected a map");
  setAuthenticatedStaffMember(_staffMemberFromStaffInfo(*info, *_cloudPrefix));
}

QCoro::Task<Json> AppStateSession::verifyTerminalToken() {
  try {
    const std::optional<QString> token = getTerminalToken();
    // Without a token or a calls object no request is made, and the caller gets the same answer as
    // for a failed connection.
    if (!token || !_cloudCalls) co_return connectionError();
    std::shared_ptr<session::SessionCloudCalls> calls = _cloudCalls;  // kept across the wait
    // Awaited inside the try block, so an exception from the request also ends up as the
    // connection error.
    co_return co_await calls->verifyTerminalToken(self().mobileApiHost(), *token);
  } catch (...) {
    co_return connectionError();
  }
}

QCoro::Task<Json> AppStateSession::verifyStaffToken() {
  try {
    // The cached prefix is refreshed first because it is sent along with the staff token. It may
    // still be empty, and is passed on as an optional.
    loadCloudPrefixFromStorage();
    const std::optional<QString> token = getStaffToken();
    if (!token || !_cloudCalls) co_return connectionError();
    std::shared_ptr<session::SessionCloudCalls> calls = _cloudCalls;
    co_return co_await calls->verifyPhoneToken(self().publicApiHost(), self().apiType(), _cloudPrefix, *token);
  } catch (...) {
    co_return connectionError();
  }
}

// Only tells the cloud to release the terminal; the stored token is not removed here. With no
// token or no calls object it ends at once.
QCoro::Task<void> AppStateSession::freeTerminalToken() {
  try {
    const std::optional<QString> token = getTerminalToken();
    if (!token || !_cloudCalls) co_return;
    std::shared_ptr<session::SessionCloudCalls> calls = _cloudCalls;
    co_await calls->freeTerminalToken(self().mobileApiHost(), *token);
  } catch (...) {
    // The release may fail; the sign-out goes on locally.
  }
}

}  // namespace zelmora
