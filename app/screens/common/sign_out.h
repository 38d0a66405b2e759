#pragma once
// The shell's ways of signing out share one rule: while operations of this
// terminal wait in the queue nobody signs out (they would be lost or reach
// the wrong session); the user is asked to wait for the synchronisation.

#include "screens/common/screen_forward.h"

#include <QString>

namespace zelmora::ui {

// "Пожалуйста, дождитесь синхронизации операций."
QString waitForSynchronisationMessage();
// "Вы уверены, что хотите выйти из облака?": asked before every sign-out of the cloud.
QString cloudExitQuestion();

// True when operations wait: the error dialog says so and the caller stops.
bool refuseSignOutWhileOperationsWait(AppStateModel& model);

// Signs the terminal out of the cloud and sends "REBUILD_APP_AUTHENTICATED_FALSE";
// refuses (false) while operations wait.
QCoro::Task<bool> signOutOfCloud(AppStateModel& model, RebuildEvents* rebuildEvents);

}  // namespace zelmora::ui
