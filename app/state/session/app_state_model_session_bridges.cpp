// What the session needs of the other areas of the state object.

#include "state/app_state_model.h"
#include "state/session/app_state_model_session.h"
#include "records/check.h"
#include "records/cloud_information.h"
#include "records/organization.h"
#include "records/staff_member.h"
#include "services/session/session_keys.h"
#include "services/session/session_store.h"
#include "services/store/value.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora {

namespace k = session::keys;

void AppStateSession::_resetKitchenPaginationForSession() { self().resetKitchenPagination(); }

QCoro::Task<void> AppStateSession::_resetCatalogsForSession() { co_await self().resetCatalogs(); }

// A null list is passed on as a JSON null, and a given one is copied, so the caller's shared value
// is not touched.
QCoro::Task<void> AppStateSession::_setStaffDataForTerminalForSession(std::shared_ptr<const Json> list) {
  // A named value: a temporary inside the co_await expression is not safe with this compiler.
  const Json value = list ? *list : Json();
  co_await self().setStaffDataForTerminal(value);
}

QCoro::Task<void> AppStateSession::_clearCloudInformationForSession() {
  co_await self().setCloudInformation(std::nullopt);
}

void AppStateSession::_dropCurrentCheckForSession() { self().dropCurrentCheckInMemory(); }

// Completes normally even when the write throws, so a sign-out awaiting it goes on to its next
// step.
QCoro::Task<void> AppStateSession::_clearCurrentCheckForSession() {
  // A failed store write must not stop the sign-out; the pointer in memory is gone either way.
  try {
    const std::shared_ptr<sales::Check> none;
    co_await self().setCurrentCheck(none);
  } catch (...) {
    // The exception must be read inside the handler, since current_exception() is null once it
    // ends.
    debugLog(u"Could not clear the current check at sign-out: " + errorText(std::current_exception()));
  }
}

bool AppStateSession::_processingScannedQrForSession() const { return self().processingScannedQr(); }

// Without a stored organization id, or with one that matches no loaded organization, the answer is
// false.
bool AppStateSession::_terminalOrganizationFlagForSession(TerminalOrganizationFlag flag) const {
  const std::optional<QString> id = getTerminalOrganization();
  if (!id) return false;
  const std::shared_ptr<sales::Organization> org = self().getOrganizationById(*id);
  if (!org) return false;
  // The reference points into the organization, which `org` keeps alive to the end. Any flag other
  // than TimingControl reads reservationsEnabled, so a new enumerator needs its own case here.
  const std::optional<bool>& value =
      flag == TerminalOrganizationFlag::TimingControl ? org->timingControl : org->reservationsEnabled;
  return value.value_or(false);
}

// Looks at the whole list of loaded organizations, not just the terminal's own; an unset flag
// counts as false.
bool AppStateSession::_anyOrganizationHasReservationsForSession() const {
  for (const auto& org : self().organizations()) {
    if (org && org->reservationsEnabled.value_or(false)) return true;
  }
  return false;
}

// The result is borrowed from the staff member, so it must not be kept past a change of the staff
// list. The search stops at the first match, and nullptr means either no such member or a member
// without modules.
const Json* AppStateSession::_cloudStaffAccessModulesForSession(const QString& id) const {
  for (const auto& member : self().staffMembers()) {
    if (member && member->id == id) return member->accessModules.get();
  }
  return nullptr;
}

}  // namespace zelmora
