/*
 * Guards leaving the cloud: the check for waiting operations comes first and may end the sign-out
 * with a dialog, then the cloud prefix and token are removed, and only after that is the rebuild
 * event sent.
 */
#include "screens/common/sign_out.h"

#include "components/dialog_manager.h"
#include "components/rebuild_events.h"
#include "state/app_state_model.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

QString waitForSynchronisationMessage() { return QStringLiteral("Пожалуйста, дождитесь синхронизации операций."); }

QString cloudExitQuestion() { return QStringLiteral("Вы уверены, что хотите выйти из облака?"); }

bool refuseSignOutWhileOperationsWait(AppStateModel& model) {
  if (!model.pendingOperationsExist()) return false;
  DialogManager::showErrorDialog(waitForSynchronisationMessage());
  return true;
}

QCoro::Task<bool> signOutOfCloud(AppStateModel& model, RebuildEvents* rebuildEvents) {
  if (refuseSignOutWhileOperationsWait(model)) co_return false;
  // The stream may be destroyed during the wait; the event is then skipped and the result is still
  // true.
  QPointer<RebuildEvents> events(rebuildEvents);
  co_await model.removeCloudPrefixAndToken();
  if (events) events->add(QString::fromLatin1(kRebuildAuthenticatedFalse));
  co_return true;
}

}  // namespace zelmora::ui
