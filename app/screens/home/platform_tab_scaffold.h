#pragma once
// The home of one sign-in state. In this order it shows: the sign-in page
// when nobody is signed in, the customer display in display mode, the staff
// PIN page while no PIN was accepted and nobody signed in by phone, the
// loading page while fewer than two tabs are usable, else the page of the
// selected tab above the bottom bar. While it exists it ticks the sync every
// second and the online-order automation every four seconds, and flickers
// the badges of the bar.

#include "components/screen.h"
#include "records/sales_fwd.h"
#include "state/app_state_model_fwd.h"
#include "state/session/app_state_model_session.h"
#include "utils/task_fwd.h"

#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <vector>
#include <optional>

class QStackedLayout;

namespace zelmora::ui {

class HomeTabBar;
class RebuildEvents;
class TabPage;

struct HomeFlags {
  bool signedIn = false;
  bool staffByPhone = false;
  bool pinAccepted = false;
  bool displayMode = false;
  bool operator==(const HomeFlags&) const = default;
};

// Makes the page of a navigation entry (the root view's tab-page builder).
using TabPageBuilder = std::function<TabPage*(const NavigationItem& entry, RebuildEvents* rebuildEvents)>;

class PlatformTabScaffold final : public Screen {
  Q_OBJECT

 public:
  enum class Shown { SignIn, Display, Pin, Loading, Tabs };
  static constexpr qint64 syncTickMs = 1000;
  static constexpr qint64 automationTickMs = 4000;
  static constexpr qint64 flickerHalfMs = 400;
  // Four frames a cycle (0.1, 0.55, 1.0, 0.55), both ends among them. Each frame costs the toolkit a
  // flush of the window, about 0.4 ms of CPU: at ten frames a cycle a waiting order alone kept 0.6 % of a core busy.
  static constexpr qint64 flickerFrameMs = 200;

  PlatformTabScaffold(AppStateModel& model, RebuildEvents* rebuildEvents, TabPageBuilder tabPages,
                      HomeFlags flags, QWidget* parent = nullptr);
  ~PlatformTabScaffold() override;

  // The root hands new flags on every rebuild event; timers and state stay.
  void setFlags(HomeFlags flags);
  const HomeFlags& flags() const { return _flags; }
  Shown shown() const { return _shown; }
  QWidget* currentContent() const { return _content; }
  // The page of the selected tab (Tabs only), built now if it was still waiting for its turn.
  TabPage* currentTabPage();
  // The page of a tab, built now if it was still waiting for its turn.
  TabPage* tabPage(const QString& name);
  HomeTabBar* tabBar() const { return _bar; }

  // A tap on bar item `tapped`.
  void changeTab(int tapped);
  // The 4 s automation check; ends when the sheet it opened has closed.
  QCoro::Task<void> runAutomations();
  bool automationRunning() const { return _automationRunning; }
  // The badge flicker at `ms` into its cycle: 0.1 → 1.0 in 400 ms and back.
  static double flickerValueAt(qint64 ms);

  // Rebuilds the pages in the interface language just chosen.
  void relocalize();
  // The flicker's frames run only while a shown badge flickers.
  bool flickerFramesRunning() const { return !isDisposed() && _flickerFrames && _flickerFrames->isActive(); }

 protected:
  void rebuild() override;

 private:
  void syncTick();
  void automationTick();
  // `nextTurn`: the content is made ready hidden and shown a turn later, the one shown now staying
  // meanwhile, so that building the content and painting it never fall in one turn.
  void showContent(Shown shown, QWidget* content, bool nextTurn = false);
  // Shows the content made ready; the shown tab's page, when it waits, is built first in a turn of its own.
  void putWhenReady(QPointer<QWidget> ready);
  void putContent(QWidget* content);
  void rebuildTabs(const std::vector<NavigationItem>& entries, int selected);
  TabPage* buildPage(const NavigationItem& entry);
  void buildNextWaitingPage();
  void updateFlickerFrames();
  double flickerFrameValue() const;

  AppStateModel& _model;
  QPointer<RebuildEvents> _rebuildEvents;
  TabPageBuilder _tabPages;
  HomeFlags _flags;
  Shown _shown = Shown::Loading;
  bool _hasShown = false;
  QWidget* _content = nullptr;
  QPointer<QWidget> _leaving;  // still shown while `_content` is made ready
  QWidget* _tabsBox = nullptr;
  QStackedLayout* _tabStack = nullptr;
  HomeTabBar* _bar = nullptr;
  std::map<QString, TabPage*> _pages;
  // Tabs not shown are built one per turn of the event loop after the shown one, so the home comes
  // within a frame; nothing of a waiting page can be tapped before it is built.
  std::vector<QString> _waitingPages;
  bool _waitingPagesQueued = false;
  std::vector<NavigationItem> _entries;
  QString _currentName;  // the selected tab's
  bool _automationRunning = false;
  qint64 _flickerStartMs = 0;
  ClockTimer* _flickerFrames = nullptr;
};

}  // namespace zelmora::ui
