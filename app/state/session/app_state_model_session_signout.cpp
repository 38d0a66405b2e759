// Signing a staff member out, and signing the whole terminal out.

#include "state/app_state_model.h"
#include "records/check.h"
#include "utils/error_text.h"
#include "utils/debug_log.h"
#include "state/session/app_state_model_session.h"
#include "services/references/settings_cache.h"
#include "services/session/session_keys.h"
#include "services/session/session_store.h"
#include "services/store/box.h"
#include "services/store/store.h"
#include "utils/async_lock.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora {

namespace k = session::keys;

using session::key;

void AppStateSession::logoutStaffMember() {
  // The store writes run on without being waited for.
  [](AppStateSession* area) -> QCoro::Task<void> { co_await area->_clearCurrentCheckAtSignOut(); }(this);
  self().setCurrentTable(nullptr);
  setAuthenticatedStaffMember(nullptr);
  [](AppStateSession* area) -> QCoro::Task<void> { co_await area->setStaffToken(std::nullopt); }(this);
  [](AppStateSession* area) -> QCoro::Task<void> { co_await area->setStaffAvailableCloudPrefixes(std::nullopt); }(this);
  resetNavigationItems();
}

QCoro::Task<void> AppStateSession::resetTerminalData() {
  co_await setTerminalId(std::nullopt);
  co_await setTerminalName(std::nullopt);
  co_await setTerminalOrganization(std::nullopt);
  for (const char* flag :
       {k::terminalCanEditAvailabilityForAllOrganizations, k::terminalCanGrabOrdersFromAllOrganizations,
        k::terminalUseTableMode, k::terminalPrintPrecheck, k::terminalPrintElectronicQueueNumberOnFiscalCheck,
        k::terminalPrintProductInformationOnFiscalCheck, k::terminalOpenCashDrawer,
        k::terminalAllowWriteoffsWithoutPhoto, k::terminalDisplayMode, k::displayModeTerminalId}) {
    co_await _sessionStore->remove(key(flag));
  }
}

QCoro::Task<void> AppStateSession::resetHashes() {
  for (const char* hash : k::resetHashKeys) co_await _sessionStore->remove(key(hash));
}

QCoro::Task<void> AppStateSession::clearDataBox() {
  co_await self().resetCatalogs();
  store::Box* data = store::openedBox(store::boxes::dataBox);
  if (!data) co_return;
  // Under the settings cache's lock, so that no cache write lands in the emptied box.
  auto guard = co_await references::SettingsCache::storageLock(*data).lock();
  if (store::openedBox(store::boxes::dataBox) != data) co_return;
  co_await data->clear();
  co_await data->flush();
}

QCoro::Task<void> AppStateSession::removeCloudPrefixAndToken() {
  if (getTerminalToken()) {
    co_await freeTerminalToken();
    _terminalTokenCheck.reset();
  }
  co_await setStaffToken(std::nullopt);
  _staffTokenCheck.reset();
  co_await setStaffAvailableCloudPrefixes(std::nullopt);
  co_await saveTerminalTokenToStorage(std::nullopt);
  co_await saveCloudPrefixToStorage(std::nullopt);
  loadCloudPrefixFromStorage();
  co_await resetTerminalData();
  co_await setInternalApiToken(std::nullopt);
  {
    const Json noList;
    co_await self().setStaffDataForTerminal(noList);
  }
  co_await self().setCloudInformation(std::nullopt);
  co_await resetHashes();
  co_await _clearCurrentCheckAtSignOut();
  setAuthenticatedStaffMember(nullptr);
  setCurrentTabIndex(0);
  co_await clearDataBox();
  // `dataBox` is empty now: the hashes of its lists go too, so that the next
  // sign-in loads them again instead of trusting a hash over an empty list.
  for (const char* hash : k::dataBoxListHashKeys) co_await _sessionStore->remove(key(hash));
  // Every area empties its lists and session state in place.
  self()._clearAreasOnSignOut();
  self().setCloudConnectionAlive(true);
  self().setBoxConnectionAlive(true);
  self().notify();
}

QCoro::Task<void> AppStateSession::_clearCurrentCheckAtSignOut() {
  // A failed store write must not stop the sign-out; the pointer in memory is gone either way.
  try {
    const std::shared_ptr<sales::Check> none;
    co_await self().setCurrentCheck(none);
  } catch (...) {
    debugLog(u"Could not clear the current check at sign-out: " + errorText(std::current_exception()));
  }
}

}  // namespace zelmora
