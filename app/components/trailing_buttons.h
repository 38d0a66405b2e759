#pragma once
// The row at the end of a tab page's app bar: the assistant button, the
// relay-box light, the sync button (opens the queue of waiting operations)
// and the settings button with its notification badge. The row shows a
// `TrailingStatus`; the app state sets it on every change through the
// installed binding (`TrailingButtons::setHooks`).

#include <QWidget>

#include <functional>

class QPushButton;

namespace zelmora::ui {

class IconView;
class LoadingWidget;
class NotificationBadge;
class RebuildEvents;

struct TrailingStatus {
  bool showRelayLight = false;  // a relay box in the device list and a terminal token stored
  bool relayReachable = false;
  bool cloudReachable = false;
  bool syncing = false;           // a full sync pass or a named loading job runs
  qint64 notificationCount = 0;   // transfer + realization notifications

  bool operator==(const TrailingStatus&) const = default;
};

TrailingStatus trailingStatusFrom(bool hasRelayBoxDevice, bool terminalTokenStored, bool relayReachable,
                                  bool cloudReachable, bool fullSyncRunning, int runningLoadingJobs,
                                  qint64 transferNotifications, qint64 realizationNotifications);

class TrailingButtons;

struct TrailingHooks {
  // Connects a new row to the app state (sets its status now and on every change).
  std::function<void(TrailingButtons&)> bind;
  // The assistant button, first in the row.
  std::function<QWidget*()> assistantButton;
  // The queue of waiting operations, opened as a full-height sheet.
  std::function<QWidget*()> queuePage;
  // The settings page, pushed as "/settings".
  std::function<QWidget*(RebuildEvents*)> settingsPage;
};

class TrailingButtons final : public QWidget {
  Q_OBJECT

 public:
  explicit TrailingButtons(RebuildEvents* rebuildEvents, QWidget* extraButton = nullptr, QWidget* parent = nullptr);

  static void setHooks(TrailingHooks hooks);
  static const TrailingHooks& hooks();

  void setStatus(const TrailingStatus& status);
  const TrailingStatus& status() const { return _status; }
  RebuildEvents* rebuildEvents() const { return _rebuildEvents; }

  // The parts, for whoever drives the row.
  IconView* relayLight() const { return _relayLight; }
  IconView* cloudIcon() const { return _cloudIcon; }
  LoadingWidget* spinner() const { return _spinner; }
  QPushButton* syncButton() const { return _syncButton; }
  QPushButton* settingsButton() const { return _settingsButton; }
  NotificationBadge* settingsBadge() const { return _badge; }

 Q_SIGNALS:
  void queueOpened();
  void settingsOpened();

 private:
  void openQueue();
  void openSettings();
  RebuildEvents* _rebuildEvents;
  TrailingStatus _status;
  bool _statusShown = false;
  IconView* _relayLight;
  IconView* _cloudIcon;
  LoadingWidget* _spinner;
  QPushButton* _syncButton;
  QPushButton* _settingsButton;
  NotificationBadge* _badge;
};

}  // namespace zelmora::ui
