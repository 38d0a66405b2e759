#pragma once
// The round assistant button, first among the header buttons of list pages.
// A tap opens the chat panel beside it in the window's overlay; a second tap,
// a change of the home tab or of the session closes it. The button owns the
// session's controller, made at the first opening.

#include "components/assistant/assistant_panel.h"
#include "utils/change_notifier.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace zelmora {
class AppStateModel;
}
namespace zelmora::store {
class Box;
}

namespace zelmora::ui {

class OverlayHost;
class AssistantCloseMark;

// What the button reads of the app's state at every repaint.
struct AssistantSession {
  std::function<std::optional<QString>()> cloudPrefix;
  std::function<std::optional<QString>()> token;  // the terminal token, else the staff token
  std::function<QString()> apiHost;
  std::function<int()> tabIndex;
  std::function<store::Box*()> box;  // cloudInformationBox
  ChangeNotifier* notifier = nullptr;  // repaints the button
};
AssistantSession assistantSessionOf(AppStateModel& model);

// Q_OBJECT so that findChild and qobject_cast tell it from other widgets.
class AssistantButton final : public QWidget {
  Q_OBJECT

 public:
  explicit AssistantButton(AssistantSession session, QWidget* parent = nullptr);
  ~AssistantButton() override;

  bool isOpen() const { return _open; }
  AssistantPanel* panel() const { return _panel; }
  assistant::AssistantController* controller() const { return _controller.get(); }
  std::optional<QString> sessionKey() const { return _sessionKey; }
  double keyboardInset() const { return _keyboardInset; }

  void toggle();
  // The repaint steps: a tab change closes the panel, a session change disposes the controller.
  void refreshFromState();

  QSize sizeHint() const override { return _sessionKey ? QSize(48, 48) : QSize(0, 0); }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void close();
  void place();
  void keyboardHeight(double height);
  void applicationState(Qt::ApplicationState state);
  std::optional<QString> computeSessionKey() const;

  AssistantSession _session;
  Subscription _listening;
  bool _open = false;
  double _keyboardInset = 0;
  std::unique_ptr<assistant::AssistantController> _controller;
  std::optional<QString> _sessionKey;
  std::optional<int> _lastTab;
  // What the last drawing showed: the sprite (a session) and the open panel.
  std::optional<std::pair<bool, bool>> _drawn;
  QPointer<AssistantPanel> _panel;
  QPointer<OverlayHost> _host;
  AssistantCloseMark* _closeMark;
};

}  // namespace zelmora::ui
