#pragma once
// What the shell's screens need of areas of the state object that are not
// part of the terminal yet (first load and sync passes, the operation queue,
// the terminal's staff list and devices, the current check). Each bridge
// answers from the store or does nothing until its area exists.

#include "utils/json.h"

#include <QString>

#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace zelmora {
class AppStateModel;
}

namespace zelmora::ui::shell {

// The first load after start-up or sign-in.
QCoro::Task<void> loadAll(AppStateModel& model);
// One sync tick ("terminal" or "staff"), not waited for.
void synchronizeNewData(AppStateModel& model, const QString& kind);
bool fullSyncRunning(const AppStateModel& model);
// This terminal has operations waiting in `pendingOperationsBox`.
bool pendingOperationsExist(const AppStateModel& model);
// The last entry of the stored terminal staff list whose "terminalCode" is `pin`.
std::shared_ptr<Json> findTerminalStaffEntryByPin(const AppStateModel& model, const QString& pin);
// The device list holds a relay box.
bool relayBoxListed(const AppStateModel& model);
// Leaves the open check (none is current afterwards).
QCoro::Task<void> clearCurrentCheck(AppStateModel& model);
// The terminal's organization accepts online orders automatically.
bool terminalOrganizationAcceptsOrdersAutomatically(const AppStateModel& model);
// The signed-in staff member's name (empty without one).
QString authenticatedStaffName(const AppStateModel& model);
// Makes the staff member of a terminal staff-list entry the signed-in one.
void signInStaffFromPinEntry(AppStateModel& model, const Json& entry, const QString& cloudPrefix);
// Empties the cached reference and catalog lists of the old cloud.
void emptyCachedLists(AppStateModel& model);

}  // namespace zelmora::ui::shell
