/*
 * Answers the shell's questions about areas kept elsewhere. Pending operations and the staff entry
 * for a PIN are read from boxes of the local store through openBox(); the other bridges return a
 * fixed answer or do nothing.
 */
#include "screens/common/shell_bridges.h"

#include "models/app_state_model.h"
#include "services/signin/pin_attempts.h"
#include "services/store/box.h"
#include "services/store/store.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::ui::shell {

namespace {
// Folds three cases into one null for the callers to test: no store instance, no such box, or a
// box that is not open.
store::Box* openBox(const char* name) {
  store::Store* s = store::Store::instance();
  if (!s) return nullptr;
  store::Box* b = s->box(QString::fromLatin1(name));
  return b && b->isOpen() ? b : nullptr;
}
}  // namespace

QCoro::Task<void> loadAll(AppStateModel& model) {
  (void)model;  // the sync area's first load is not part of the terminal yet
  // A bare co_return makes this a coroutine whose task is already finished, so callers can await
  // it.
  co_return;
}

void synchronizeNewData(AppStateModel& model, const QString& kind) {
  (void)model;
  (void)kind;
}

bool fullSyncRunning(const AppStateModel& model) {
  (void)model;
  return false;
}

bool pendingOperationsExist(const AppStateModel& model) {
  store::Box* box = openBox("pendingOperationsBox");
  if (!box) return false;
  const auto terminalId = model.getTerminalId();
  for (const store::Value& v : box->values()) {
    const Json op = v.toJson();
    if (!op.is_object()) continue;
    const auto it = op.find("terminalId");
    const std::string id = it != op.end() && it->is_string() ? it->get<std::string>() : std::string();
    // An entry without a text id is compared as an empty string. On terminal "t1" an entry of "t2"
    // is passed over and one of "t1" answers true; a terminal without an id counts any object
    // entry.
    if (!terminalId || id == u8(*terminalId)) return true;
  }
  return false;
}

std::shared_ptr<Json> findTerminalStaffEntryByPin(const AppStateModel& model, const QString& pin) {
  (void)model;
  store::Box* box = openBox("cloudInformationBox");
  if (!box) return nullptr;
  const Json list = box->getJson(QStringLiteral("staffDataForTerminal"));
  const Json* entry = signin::staffEntryForPin(list, pin);
  // Copied, so the result does not depend on the local list, which ends with this call.
  return entry ? std::make_shared<Json>(*entry) : nullptr;
}

bool relayBoxListed(const AppStateModel& model) {
  (void)model;
  return false;
}

QCoro::Task<void> clearCurrentCheck(AppStateModel& model) {
  (void)model;
  co_return;
}

bool terminalOrganizationAcceptsOrdersAutomatically(const AppStateModel& model) {
  (void)model;
  return false;
}

QString authenticatedStaffName(const AppStateModel& model) {
  (void)model;  // the staff record is not part of the terminal yet
  return {};
}

void signInStaffFromPinEntry(AppStateModel& model, const Json& entry, const QString& cloudPrefix) {
  (void)model;
  (void)entry;
  (void)cloudPrefix;
}

void emptyCachedLists(AppStateModel& model) { (void)model; }

}  // namespace zelmora::ui::shell
