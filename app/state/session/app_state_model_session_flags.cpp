// Terminal flags: set by the cloud sign-in and each full pass, read on every call.

#include "state/app_state_model.h"
#include "state/session/app_state_model_session.h"
#include "services/session/session_keys.h"
#include "services/session/session_store.h"

#include <qcoro/qcorotask.h>

namespace zelmora {

namespace k = session::keys;

using session::key;

// Reads and writes the terminal's switches straight through the session store. Each getter asks
// the store again on every call and no copy is held in a member here, so a finished write shows at
// the next read. Getters go through storedFlag, except the display terminal id, which is text, and
// the write-off flag, which inspects the raw value. Setters are coroutines that pass the optional
// on unchanged, so what an empty value means is decided by the store's putFlag or putText.
// setTerminalData calls these setters one after another.
bool AppStateSession::storedFlag(const char* name) const { return _sessionStore->flag(key(name)); }

bool AppStateSession::terminalDisplayModeEnabled() const { return storedFlag(k::terminalDisplayMode); }
// The caller must await this before relying on the new value, as the write is over only when
// putFlag completes.
QCoro::Task<void> AppStateSession::setTerminalDisplayModeEnabled(std::optional<bool> value) {
  co_await _sessionStore->putFlag(key(k::terminalDisplayMode), value);
}

// An empty result has to be handled by the caller, since no default id is put in its place.
std::optional<QString> AppStateSession::getDisplayModeTerminalId() const {
  return _sessionStore->text(key(k::displayModeTerminalId));
}
QCoro::Task<void> AppStateSession::setDisplayModeTerminalId(std::optional<QString> id) {
  co_await _sessionStore->putText(key(k::displayModeTerminalId), std::move(id));
}

bool AppStateSession::terminalOpenCashDrawerEnabled() const { return storedFlag(k::terminalOpenCashDrawer); }
QCoro::Task<void> AppStateSession::setTerminalOpenCashDrawerEnabled(std::optional<bool> value) {
  co_await _sessionStore->putFlag(key(k::terminalOpenCashDrawer), value);
}

bool AppStateSession::terminalPrintPrecheckEnabled() const { return storedFlag(k::terminalPrintPrecheck); }
QCoro::Task<void> AppStateSession::setTerminalPrintPrecheckEnabled(std::optional<bool> value) {
  co_await _sessionStore->putFlag(key(k::terminalPrintPrecheck), value);
}

bool AppStateSession::terminalPrintProductInformationOnFiscalCheckEnabled() const {
  return storedFlag(k::terminalPrintProductInformationOnFiscalCheck);
}
// setTerminalData calls this without testing the value first, so an empty optional is a normal
// input here.
QCoro::Task<void> AppStateSession::setTerminalPrintProductInformationOnFiscalCheckEnabled(std::optional<bool> value) {
  co_await _sessionStore->putFlag(key(k::terminalPrintProductInformationOnFiscalCheck), value);
}

bool AppStateSession::terminalPrintElectronicQueueNumberOnFiscalCheckEnabled() const {
  return storedFlag(k::terminalPrintElectronicQueueNumberOnFiscalCheck);
}
QCoro::Task<void> AppStateSession::setTerminalPrintElectronicQueueNumberOnFiscalCheckEnabled(
    std::optional<bool> value) {
  co_await _sessionStore->putFlag(key(k::terminalPrintElectronicQueueNumberOnFiscalCheck), value);
}

bool AppStateSession::terminalCanGrabOrdersFromAllOrganizations() const {
  return storedFlag(k::terminalCanGrabOrdersFromAllOrganizations);
}
QCoro::Task<void> AppStateSession::setTerminalCanGrabOrdersFromAllOrganizations(std::optional<bool> value) {
  co_await _sessionStore->putFlag(key(k::terminalCanGrabOrdersFromAllOrganizations), value);
}

bool AppStateSession::terminalCanEditAvailabilityForAllOrganizations() const {
  return storedFlag(k::terminalCanEditAvailabilityForAllOrganizations);
}
QCoro::Task<void> AppStateSession::setTerminalCanEditAvailabilityForAllOrganizations(std::optional<bool> value) {
  co_await _sessionStore->putFlag(key(k::terminalCanEditAvailabilityForAllOrganizations), value);
}

// Stored under terminalUseTableMode, so the getter and the setter must keep using that same key
// although their names differ from it.
bool AppStateSession::tableModeOn() const { return storedFlag(k::terminalUseTableMode); }
QCoro::Task<void> AppStateSession::setTableModeOn(std::optional<bool> value) {
  co_await _sessionStore->putFlag(key(k::terminalUseTableMode), value);
}

bool AppStateSession::terminalAllowWriteoffsWithoutPhoto() const {
  const auto v = _sessionStore->get(key(k::terminalAllowWriteoffsWithoutPhoto));
  // The order of the tests matters: presence first, then type, then the value. A missing entry, or
  // one of another type such as the text "true", gives false, and only a stored boolean true gives
  // true.
  return v && v->isBool() && v->toBool();
}
QCoro::Task<void> AppStateSession::setTerminalAllowWriteoffsWithoutPhoto(std::optional<bool> value) {
  co_await _sessionStore->putFlag(key(k::terminalAllowWriteoffsWithoutPhoto), value);
}

}  // namespace zelmora
