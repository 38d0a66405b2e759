#pragma once
// The root view, started once by the app's entry. It checks the stored
// terminal and staff tokens and runs the first load, owns the rebuild events
// through which sign-in and sign-out tell the home what to show, sets up the
// frame (root navigator of the dialogs, interface language and its layout
// direction, theme) and chooses the home: the loading page while the start-up
// check runs, the no-connection page when it fails for want of a connection,
// else the home scaffold, rebuilt with fresh sign-in flags on every event.

#include "screens/home/platform_tab_scaffold.h"
#include "utils/task_fwd.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace zelmora::l10n {
class LocalizationScope;
}

namespace zelmora::ui {

class Navigator;
class OverlayHost;
class RebuildEvents;

class ZelmoraApp final : public QWidget {
  Q_OBJECT

 public:
  enum class Phase { Loading, ConnectionError, Home };

  explicit ZelmoraApp(AppStateModel& model, QWidget* parent = nullptr);
  ~ZelmoraApp() override;

  RebuildEvents* rebuildEvents() const { return _rebuildEvents; }
  Navigator* navigator() const { return _navigator; }
  OverlayHost* overlayHost() const { return _host; }
  Phase phase() const { return _phase; }
  // The home scaffold (Phase::Home only).
  PlatformTabScaffold* home() const { return _home; }
  // The page at the bottom of the root navigator.
  QWidget* rootPage() const;
  // The flags the home builder hands the home now.
  HomeFlags homeFlags() const;
  const std::optional<QString>& lastEvent() const { return _lastEvent; }
  // The window may close: no open route refuses to be popped.
  bool canExit() const;
  // The no-connection page's retry: the start-up check anew.
  void retry();

  // The page of each of the home bar's tabs; none for a tab it does not know (an empty box).
  static TabPageBuilder homeTabPages(AppStateModel& model);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void startChecks();
  // Signs out when the token check answers `rejection` (a code of static storage).
  QCoro::Task<void> watchTokenCheck(store::Pending<Json> check, const char* rejection);
  QCoro::Task<void> runInitAuth(int generation);
  QCoro::Task<void> signOutOnRejectedToken();
  void onRebuildEvent(const QString& text);
  void showPhase(Phase phase);
  void applyLanguage();

  AppStateModel& _model;
  RebuildEvents* _rebuildEvents;
  OverlayHost* _host;
  Navigator* _navigator;
  l10n::LocalizationScope* _scope;
  PlatformTabScaffold* _home = nullptr;
  Phase _phase = Phase::Loading;
  std::optional<QString> _lastEvent;
  int _generation = 0;
  QPointer<QWidget> _watchedWindow;
  Subscription _languageWatch;
};

// The start-up check of the stored tokens and the first load; fails with the
// text "CONNECTION_ERROR" when the staff-token check answers "CONNECTION_ERROR".
QCoro::Task<void> initAuth(AppStateModel& model);

}  // namespace zelmora::ui
