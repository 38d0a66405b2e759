#pragma once
// The app's standard modal dialogs: error, confirmation, success and
// information. Callers hand over the Russian text; it is shown through the
// message translation. None closes on a tap outside it: each closes only
// through its own button(s). The error dialog needs no screen: it opens on the
// root navigator (`DialogManager::navigator()`); one reported before there is
// any is kept and shown as soon as the navigator is set. The others open on
// the navigator of the given screen.
//
//   co_await DialogManager::showErrorDialog(u"Нет связи с кассой"_s);
//   bool yes = co_await DialogManager::showMaterialConfirmationDialog(this, text, [] { ... });

#include "utils/task_fwd.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace zelmora::ui {

class Navigator;

class DialogManager final {
 public:
  // The navigator key: the root navigator the error dialog opens on.
  static Navigator* navigator();
  // Setting a navigator shows the errors reported before there was one.
  static void setNavigator(Navigator* navigator);

  // Completes when the dialog closes (at once when there is no navigator yet:
  // the error is then shown once the navigator is set).
  static QCoro::Task<void> showErrorDialog(QString message);
  // "Да" closes the dialog, then runs `action`, and answers true; "Нет, отмена" only closes it.
  static QCoro::Task<bool> showMaterialConfirmationDialog(QWidget* context, QString message,
                                                          std::function<void()> action);
  // `details` (multi-line device output) is shown unchanged in a scrolling box.
  static QCoro::Task<void> showMaterialSuccessDialog(QWidget* context, QString message,
                                                     std::optional<QString> details = std::nullopt);
  static QCoro::Task<void> showInfoDialog(QWidget* context, QString message);
  // A question with actions of its own (texts as shown, each in its colour),
  // closed only by one of them; answers the index of the action pressed.
  static QCoro::Task<int> showChoiceDialog(QWidget* context, QString title, QString message, QStringList actions,
                                           std::vector<QColor> colors, QString objectName = {});
  // The order-created notice; `action` runs after its button closed it.
  static QCoro::Task<void> showMaterialInfoDialog(QWidget* context, std::function<void()> action);

  // The message as the error dialog shows it, before translation.
  static QString errorText(const QString& message);
  // Errors waiting for a navigator (oldest first; at most `maxWaitingErrors`).
  static QStringList waitingErrors();
  // The same, no longer kept: for a frame that is gone and will not show them (a window torn down
  // with its terminal).
  static QStringList takeWaitingErrors();
  static constexpr int maxWaitingErrors = 20;
};

}  // namespace zelmora::ui
