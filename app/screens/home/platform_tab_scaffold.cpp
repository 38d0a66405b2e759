/*
 * Chooses one content widget from the sign-in flags and the model's filtered tab list, and swaps
 * it only when that choice changes. `rebuild` makes the choice, and `rebuildTabs` then brings the
 * pages and the bar items in line with the list. Pages wait by name in `_waitingPages` and are
 * built one per turn, or at once when `tabPage` asks for one. A tap goes from the bar through
 * `changeTab` into the model's tab index, and the changed selection comes back as a rebuild.
 * Separate timers drive the sync, the automation sheet and the badge flicker.
 */
#include "screens/home/platform_tab_scaffold.h"

#include "components/bottom_sheet.h"
#include "components/later_turns.h"
#include "components/navigator.h"
#include "components/rebuild_events.h"
#include "components/sound_player.h"
#include "components/tab_page.h"
#include "components/theme.h"
#include "l10n/terminal_messages.h"
#include "state/app_state_model.h"
#include "state/orders/online_order_automation.h"
#include "records/check.h"
#include "records/product.h"
#include "records/serving.h"
#include "screens/automations/automations_sheet.h"
#include "screens/common/global_loading_widget.h"
#include "screens/display/display_page.h"
#include "screens/home/home_tab_bar.h"
#include "screens/login/login_page.h"
#include "screens/login/login_terminal_page.h"
#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <QStackedLayout>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

Icon iconFor(NavigationIcon icon) {
  switch (icon) {
    case NavigationIcon::PhoneUpright: return Icon::PhoneUpright;
    case NavigationIcon::GraphInCircle: return Icon::GraphCircle;
    case NavigationIcon::RoomServiceOutlined: return Icon::RoomService;
    case NavigationIcon::Calendar: return Icon::Calendar;
    case NavigationIcon::PointOfSaleOutlined: return Icon::PointOfSale;
    case NavigationIcon::Document: return Icon::Document;
    case NavigationIcon::RoubleCoinInCircle: return Icon::RoubleCoin;
    case NavigationIcon::Box: return Icon::CubeBox;
  }
  // Reached only by a value outside the cases above; the switch has no default, so a compiler can
  // warn when a new enumerator is left out.
  return Icon::Document;
}

// Tabs are recognised by their untranslated Russian name, which is also the key of `_pages`;
// translation touches the bar label only. A renamed entry therefore has to be renamed in each
// `isTab` call and in the list below.
bool isTab(const NavigationItem& entry, const char* name) { return entry.name == QString::fromUtf8(name); }

// Started, not awaited: the kitchen page shows the window as it fills.
QCoro::Task<void> loadKitchenWindowLoggingFailure(AppStateModel& model) {
  // Nobody awaits this task, so an exception leaving it would reach no caller; it ends in the log
  // instead. The task holds the model and not the scaffold, so the model has to outlive it.
  try {
    co_await model.loadTerminalKitchenChecks(QStringLiteral("initial"));
  } catch (...) {
    debugLog(u"Could not load the kitchen list: " + errorText(std::current_exception()));
  }
}

// The six tabs whose pages reload when their tab is opened.
bool reloadsOnSelect(const NavigationItem& entry) {
  for (const char* name : {"Касса", "Продажи", "Финансы", "Чеки", "Брони", "Доставки"})
    if (isTab(entry, name)) return true;
  // "Раздача" is not in the list: `changeTab` starts its loading separately, under conditions of
  // its own.
  return false;
}

}  // namespace

double PlatformTabScaffold::flickerValueAt(qint64 ms) {
  // Adding a full cycle before the second remainder keeps the phase within 0 to 799 even for a
  // negative `ms`: -200 gives 600, the same point as 600 ms into the cycle.
  const qint64 phase = ((ms % (2 * flickerHalfMs)) + 2 * flickerHalfMs) % (2 * flickerHalfMs);
  // A triangle wave: `f` climbs from 0 to 1 in the first half and falls back in the second. Phase
  // 200 gives 0.5 and so 0.55; phase 400 gives 1.0; phase 600 gives 0.55 again.
  const double f = phase < flickerHalfMs ? double(phase) / flickerHalfMs : double(2 * flickerHalfMs - phase) / flickerHalfMs;
  return 0.1 + 0.9 * f;
}

PlatformTabScaffold::PlatformTabScaffold(AppStateModel& model, RebuildEvents* rebuildEvents, TabPageBuilder tabPages,
                                         HomeFlags flags, QWidget* parent)
    : Screen(parent), _model(model), _rebuildEvents(rebuildEvents), _tabPages(std::move(tabPages)), _flags(flags) {
  setObjectName(QStringLiteral("platformTabScaffold"));
  // It paints nothing itself: a tab or badge change repaints the bar, not every page under it.
  setRepaintsOnRebuild(false);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  using Selection = std::pair<std::vector<NavigationItem>, int>;
  select<Selection>(model, [this] { return Selection(_model.getNavigationItemsFiltered(), _model.currentTabIndex()); });

  // The flicker runs from the home's start; its frames are drawn only while a badge shows it.
  _flickerStartMs = appClock().monotonicMs();
  // Has to be set before the first `rebuild`, since `updateFlickerFrames` returns early while it
  // is null.
  _flickerFrames = &state().timer();
  state().timer().startPeriodic(syncTickMs, [this] { syncTick(); });
  state().timer().startPeriodic(automationTickMs, [this] { automationTick(); });
  rebuild();
}

PlatformTabScaffold::~PlatformTabScaffold() {
  dispose();
  // The bar goes with the children, after this object's own part: its hiding must not call back here.
  if (_bar) _bar->disconnect(this);
}

void PlatformTabScaffold::setFlags(HomeFlags flags) {
  _flags = flags;
  rebuild();
}

TabPage* PlatformTabScaffold::currentTabPage() {
  if (_shown != Shown::Tabs || !_tabStack) return nullptr;
  // The selected page may still be waiting; without building it first, the stack would hand back
  // another tab's page or none.
  if (!_currentName.isEmpty() && !_pages.count(_currentName)) tabPage(_currentName);
  return qobject_cast<TabPage*>(_tabStack->currentWidget());
}

// Null means that the name is neither built nor waiting, so it is no tab of the present list. The
// name leaves the queue before the page is built, which keeps one tab from getting two pages.
TabPage* PlatformTabScaffold::tabPage(const QString& name) {
  if (const auto it = _pages.find(name); it != _pages.end()) return it->second;
  const auto waiting = std::find(_waitingPages.begin(), _waitingPages.end(), name);
  if (waiting == _waitingPages.end()) return nullptr;
  _waitingPages.erase(waiting);
  const auto entry = std::find_if(_entries.begin(), _entries.end(), [&](const auto& e) { return e.name == name; });
  return entry == _entries.end() ? nullptr : buildPage(*entry);
}

TabPage* PlatformTabScaffold::buildPage(const NavigationItem& entry) {
  // The builder may be unset or return null. Either way the tab gets a page, so an entry in
  // `_pages` never holds null from here.
  TabPage* page = _tabPages ? _tabPages(entry, _rebuildEvents) : nullptr;
  if (!page) page = new TabPage(_rebuildEvents);  // an empty box
  _pages[entry.name] = page;
  _tabStack->addWidget(page);
  // A page built late for the selected tab must be raised here, because `rebuildTabs` could not
  // raise it while it was missing.
  if (entry.name == _currentName) _tabStack->setCurrentWidget(page);
  return page;
}

void PlatformTabScaffold::buildNextWaitingPage() {
  // Cleared before the early return: left set, it would stop `rebuildTabs` from ever queueing
  // another turn.
  _waitingPagesQueued = false;
  if (isDisposed() || _shown != Shown::Tabs || _waitingPages.empty()) return;
  const QString name = _waitingPages.front();
  tabPage(name);
  if (_waitingPages.empty()) return;
  _waitingPagesQueued = true;
  // One page, then back to the event loop. With six tabs and the selected one built, the other
  // five take five turns, and input and painting get their chance between them.
  runInALaterTurn(this, [this] { buildNextWaitingPage(); });
}

void PlatformTabScaffold::showContent(Shown shown, QWidget* content, bool nextTurn) {
  if (_content && _content != content) {
    // Pages go with the content that held them.
    if (_content == _tabsBox) {
      _pages.clear();
      _waitingPages.clear();
      _tabsBox = nullptr;
      _tabStack = nullptr;
      _bar = nullptr;
    }
    // Only a visible widget can cover the wait, and only one is kept. If content still being made
    // ready is itself replaced, it is deleted and the older `_leaving` stays on screen.
    if (nextTurn && _content->isVisible() && !_leaving) {
      _leaving = _content;
    } else {
      delete _content;
    }
  }
  _content = content;
  _shown = shown;
  _hasShown = true;
  // With nothing left on screen to cover the wait, the content goes in at once even when
  // `nextTurn` is set.
  if (!nextTurn || !_leaving) {
    putContent(content);
    return;
  }
  // Made ready at the size it will have, out of sight.
  content->setParent(this);
  content->hide();
  content->setGeometry(rect());
  QPointer<QWidget> ready(content);
  runInALaterTurn(this, [this, ready] { putWhenReady(ready); });
}

void PlatformTabScaffold::putWhenReady(QPointer<QWidget> ready) {
  // Content replaced during the wait ends here: a deleted widget reads as null, and a newer one
  // differs from `ready`. The newer content has its own call.
  if (!ready || ready != _content) return;
  // Tested anew on each pass, as the selection may have changed between turns. The page built here
  // is shown in the following turn at the earliest.
  if (_shown == Shown::Tabs && !_currentName.isEmpty() && !_pages.count(_currentName)) {
    tabPage(_currentName);
    runInALaterTurn(this, [this, ready] { putWhenReady(ready); });
    return;
  }
  putContent(ready);
}

void PlatformTabScaffold::putContent(QWidget* content) {
  // The old content goes before the new one enters the layout, so the two never share the space.
  // Deleting clears the `QPointer`, and with nothing leaving this does nothing.
  delete _leaving.data();
  layout()->addWidget(content);
  // Needed because content made ready was hidden explicitly, and such a widget stays hidden until
  // it is shown by name.
  content->show();
}

void PlatformTabScaffold::rebuild() {
  if (isDisposed()) return;
  const std::vector<NavigationItem>& entries = _model.getNavigationItemsFiltered();
  Shown want = Shown::Tabs;
  if (!_flags.signedIn) {
    want = Shown::SignIn;
  } else if (_flags.displayMode) {
    want = Shown::Display;
  } else if (!_flags.pinAccepted && !_flags.staffByPhone) {
    want = Shown::Pin;
  } else if (entries.size() < 2) {
    want = Shown::Loading;
  }
  // `_shown` starts as Loading, so a first build that wants Loading would find nothing to change
  // and leave the home blank; `_hasShown` forces that first content.
  if (want != _shown || !_hasShown) {
    switch (want) {
      case Shown::SignIn: showContent(want, new LoginPage(_model, _rebuildEvents)); break;
      case Shown::Display: showContent(want, new display::DisplayPage(_model)); break;
      case Shown::Pin: showContent(want, new LoginTerminalPage(_model, _rebuildEvents)); break;
      case Shown::Loading: showContent(want, new GlobalLoadingWidget); break;
      case Shown::Tabs: {
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* stackHolder = new QWidget;
        _tabStack = new QStackedLayout(stackHolder);
        column->addWidget(stackHolder, 1);
        _bar = new HomeTabBar;
        connect(_bar, &HomeTabBar::tapped, this, [this](int i) { changeTab(i); });
        connect(_bar, &HomeTabBar::shownChanged, this, [this] { updateFlickerFrames(); });
        column->addWidget(_bar);
        _tabsBox = box;
        showContent(want, box, true);
        break;
      }
    }
  }
  // Runs for kept content too: this is how a changed list, badge or selection reaches tabs already
  // on screen.
  if (_shown == Shown::Tabs) rebuildTabs(entries, _model.currentTabIndex());
  updateFlickerFrames();
}

void PlatformTabScaffold::updateFlickerFrames() {
  if (!_flickerFrames || isDisposed()) return;
  // A bar under another page shows nothing new: its frames wait until it is shown again.
  const bool wanted = _bar && _bar->hasFlickeringItem() && _bar->isVisible();
  // Frames already in the wanted state are left alone, so frequent rebuilds do not keep restarting
  // the period.
  if (wanted == _flickerFrames->isActive()) return;
  if (!wanted) {
    _flickerFrames->stop();
    return;
  }
  // The level follows the time since `_flickerStartMs`, so after a pause the badge joins the cycle
  // where it would have been, not at its start.
  _bar->setFlickerOpacity(flickerFrameValue());
  _flickerFrames->startPeriodic(flickerFrameMs, [this] {
    if (_bar) _bar->setFlickerOpacity(flickerFrameValue());
  });
}

double PlatformTabScaffold::flickerFrameValue() const {
  // The value at the nearest frame of the cycle: the frames come back to the same few levels, each drawn once.
  const qint64 ms = appClock().monotonicMs() - _flickerStartMs;
  // Adding half a frame before the integer division rounds to the nearest multiple of 200: 290
  // becomes 200 and gives 0.55, 310 becomes 400 and gives 1.0.
  return flickerValueAt((ms + flickerFrameMs / 2) / flickerFrameMs * flickerFrameMs);
}

void PlatformTabScaffold::rebuildTabs(const std::vector<NavigationItem>& entries, int selected) {
  // A copy of the list the bar is about to show; `changeTab` looks up tapped positions in it.
  _entries = entries;
  // One page per enabled entry, kept while its tab stays.
  for (auto it = _pages.begin(); it != _pages.end();) {
    const bool kept = std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.name == it->first; });
    if (kept) {
      ++it;
    } else {
      delete it->second;
      it = _pages.erase(it);
    }
  }
  std::erase_if(_waitingPages, [&](const QString& name) {
    return std::none_of(entries.begin(), entries.end(), [&](const auto& e) { return e.name == name; });
  });
  // The index may lie outside a list that has just shrunk: 5 with three entries becomes 2, and -1
  // becomes 0.
  const int current = entries.empty() ? 0 : std::clamp(selected, 0, int(entries.size()) - 1);
  _currentName = entries.empty() ? QString() : entries[size_t(current)].name;
  // Tabs made ready out of sight: the shown page is built in the turn before they show, not with them.
  const bool madeReady = _leaving && _tabsBox && _content == _tabsBox && !_tabsBox->isVisible();
  std::vector<HomeTabItem> items;
  for (const NavigationItem& entry : entries) {
    const bool shownNow = entry.name == _currentName;
    if (shownNow) {
      std::erase(_waitingPages, entry.name);
      if (!_pages.count(entry.name)) {
        if (madeReady) {
          // Placed at the front, so whichever of `putWhenReady` and `buildNextWaitingPage` runs
          // first builds the selected page before the others.
          _waitingPages.insert(_waitingPages.begin(), entry.name);
        } else {
          buildPage(entry);
        }
      }
    } else if (!_pages.count(entry.name) &&
               std::find(_waitingPages.begin(), _waitingPages.end(), entry.name) == _waitingPages.end()) {
      _waitingPages.push_back(entry.name);
    }
    HomeTabItem item;
    item.label = l10n::localizeTerminalMessage(this, entry.name);
    item.icon = iconFor(entry.iconData);
    item.iconSize = isTab(entry, "Раздача") ? 36 : 28;
    // Visibility follows `badgeCount`, the text follows `badgeValue`: a count of 3 with a value of
    // 0 shows "NEW!" in the smaller size.
    item.badgeVisible = entry.badgeCount > 0;
    if (entry.badgeValue > 0) {
      item.badgeText = QString::number(entry.badgeValue);
      item.badgeTextSize = 15;
    } else {
      item.badgeText = QStringLiteral("NEW!");
      item.badgeTextSize = 10;
    }
    const bool reservations = isTab(entry, "Брони");
    // Only the reservations badge can be green, while it is not urgent. It also never flickers,
    // even when urgent and red.
    item.badgeColour = reservations && !entry.badgeIsUrgent ? theme::green : theme::red;
    item.flickers = !reservations;
    items.push_back(std::move(item));
  }
  _bar->setItems(std::move(items), current);
  // Finds nothing while the selected page still waits; `buildPage` raises it later.
  if (const auto page = _pages.find(_currentName); page != _pages.end()) _tabStack->setCurrentWidget(page->second);
  if (!_waitingPages.empty() && !_waitingPagesQueued) {
    _waitingPagesQueued = true;
    runInALaterTurn(this, [this] { buildNextWaitingPage(); });
  }
}

void PlatformTabScaffold::changeTab(int tapped) {
  if (_shown != Shown::Tabs || tapped < 0 || tapped >= int(_entries.size())) return;
  const int current = _model.currentTabIndex();
  // Copied, because a rebuild replaces `_entries` while the entry is still needed after the index
  // is set.
  const NavigationItem entry = _entries[size_t(tapped)];
  // The bar may not have caught up with the state's list yet: the tab goes by its name.
  const auto& now = _model.getNavigationItemsFiltered();
  const auto found = std::find_if(now.begin(), now.end(), [&](const NavigationItem& e) { return e.name == entry.name; });
  if (found == now.end()) return;
  // From here on `tapped` is a position in the model's list. If the bar shows A, B, C and the list
  // is now A, C, a tap on C arrives as 2 and becomes 1.
  tapped = int(found - now.begin());
  const bool terminal = _model.getTerminalToken().has_value() && !_model.getTerminalToken()->isEmpty();
  if (tapped == current) {
    // A second tap on the till leaves the open check.
    if (terminal && isTab(entry, "Касса")) {
      _model.setSelectedServingNumber(std::nullopt);
      _model.setSelectedTablePersonNumber(std::nullopt);
      _model.setCurrentTable(nullptr);
      _model.setCurrentCheck(nullptr);  // not waited for
    }
    // Tapping the open tab again neither sets the index nor calls `onTabSelected`.
    return;
  }
  // A terminal without a relay box builds the kitchen list itself: from the newest checks again.
  const auto organization = _model.getTerminalOrganization();
  if (terminal && isTab(entry, "Раздача") && !(organization && _model.getTrellionByOrganizationId(*organization))) {
    // The reset comes before the load, so that the load begins from the first window and not from
    // where paging had stopped.
    _model.resetKitchenPagination();
    loadKitchenWindowLoggingFailure(_model);
  }
  _model.setCurrentTabIndex(tapped);
  if (reloadsOnSelect(entry))
    if (TabPage* page = tabPage(entry.name)) page->onTabSelected();
}

void PlatformTabScaffold::syncTick() {
  if (_model.fullSyncRunning()) return;
  const auto staffToken = _model.getStaffToken();
  const bool staff = staffToken && !staffToken->isEmpty();
  // The online-order poll rings on the home's own player.
  auto* player = findChild<ui::SoundPlayer*>(QStringLiteral("orderSoundPlayer"), Qt::FindDirectChildrenOnly);
  if (!player) {
    player = new ui::SoundPlayer(this);
    player->setObjectName(QStringLiteral("orderSoundPlayer"));
  }
  _model.synchronizeNewData(player, staff ? QStringLiteral("staff") : QStringLiteral("terminal"));  // not waited for
}

void PlatformTabScaffold::automationTick() {
  if (_automationRunning) return;
  runAutomations();  // not waited for
}

QCoro::Task<void> PlatformTabScaffold::runAutomations() {
  AppStateModel& model = _model;
  if (!model.getAuthenticatedStaffMember() || !automation::automationEnabled(model)) co_return;
  const bool accept = automation::ordersToAccept(model, model.ordersRepository());
  const bool send = automation::checksToSend(model);
  if (!accept && !send) co_return;
  // This method is public and may be called without the tick's own test. Nothing is awaited
  // between here and setting the flag, so two calls cannot both pass on the one thread.
  if (_automationRunning) co_return;
  Navigator* nav = Navigator::root();
  if (!nav) co_return;
  // The scaffold may be destroyed while the sheet is open, so after the await its members are
  // touched only through `self`.
  QPointer<PlatformTabScaffold> self(this);
  _automationRunning = true;
  auto* sheet = new AutomationsSheet(model, accept, send, {});
  Route* route = showModalBottomSheet(nav, sheet, {.fullHeight = false, .dismissible = false});
  // The sheet's own route: an error dialog it opened may lie above it.
  QPointer<Navigator> navigator(nav);
  QPointer<AutomationsSheet> shownSheet(sheet);
  sheet->setDone([navigator, shownSheet] {
    if (!navigator || !shownSheet) return;
    if (Route* own = navigator->routeOf(shownSheet)) navigator->popRoute(own);
  });
  try {
    co_await route->result();
  } catch (...) {
    // Without this reset, a failed sheet would leave the flag set and `automationTick` would start
    // nothing more.
    if (self) self->_automationRunning = false;
    throw;
  }
  if (self) self->_automationRunning = false;
}

void PlatformTabScaffold::relocalize() {
  _hasShown = false;  // the next build makes its content anew
  rebuild();
}

}  // namespace zelmora::ui
