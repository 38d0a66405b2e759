// What the session needs of the other areas of the state object.

#include "models/app_state_model.h"
#include "models/app_state_model_session.h"
#include "models/cloud_information.h"
#include "services/session/session_keys.h"
#include "services/session/session_store.h"
#include "services/store/value.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora {

namespace k = session::keys;

// The kitchen display's paging is not built yet; its reset would notify.
void AppStateSession::_resetKitchenPaginationForSession() { self().notify(); }

QCoro::Task<void> AppStateSession::_resetCatalogsForSession() { co_return; }

QCoro::Task<void> AppStateSession::_setStaffDataForTerminalForSession(std::shared_ptr<const Json> list) {
  const QString name = QString::fromLatin1(k::staffDataForTerminal);
  if (list) {
    co_await _sessionStore->put(name, store::Value::fromJson(*list));
  } else {
    co_await _sessionStore->remove(name);
  }
}

QCoro::Task<void> AppStateSession::_clearCloudInformationForSession() {
  co_await self().setCloudInformation(std::nullopt);
}

void AppStateSession::_dropCurrentCheckForSession() {}

QCoro::Task<void> AppStateSession::_clearCurrentCheckForSession() { co_return; }

bool AppStateSession::_processingScannedQrForSession() const { return false; }

// Organizations and the cloud staff list are not loaded in this build yet.
bool AppStateSession::_terminalOrganizationFlagForSession(TerminalOrganizationFlag flag) const {
  (void)flag;
  return false;
}

bool AppStateSession::_anyOrganizationHasReservationsForSession() const { return false; }

const Json* AppStateSession::_cloudStaffAccessModulesForSession(const QString& id) const {
  (void)id;
  return nullptr;
}

}  // namespace zelmora
