#include "components/screen.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>

namespace zelmora::ui {

ClockTimer& ScreenState::timer() {
  _timers.push_back(std::make_unique<ClockTimer>());
  return *_timers.back();
}

void ScreenState::keep(Subscription subscription) {
  if (_released) return;  // a released screen takes no new notices
  _subscriptions.push_back(std::move(subscription));
}

void ScreenState::release() {
  if (_released) return;
  _released = true;
  for (auto& t : _timers) t->stop();
  _timers.clear();
  _subscriptions.clear();
  while (!_owned.empty()) _owned.pop_back();
  auto actions = std::move(_releaseActions);
  _releaseActions.clear();
  for (auto& fn : actions) fn();
}

int ScreenState::activeTimerCount() const {
  return int(std::count_if(_timers.begin(), _timers.end(), [](const auto& t) { return t->isActive(); }));
}

int ScreenState::activeSubscriptionCount() const {
  return int(std::count_if(_subscriptions.begin(), _subscriptions.end(), [](const auto& s) { return s.isActive(); }));
}

Screen::Screen(QWidget* parent) : QWidget(parent) {}

Screen::~Screen() { dispose(); }

void Screen::dispose() { _state.release(); }

void Screen::listenTo(ChangeNotifier& notifier, NoticeAreas areas) {
  _state.keep(listen(notifier, areas, [this]() { markNeedsRebuild(); }));
}

void Screen::markNeedsRebuild() {
  if (_rebuildScheduled || _state.isReleased()) return;
  _rebuildScheduled = true;
  QMetaObject::invokeMethod(
      this,
      [this]() {
        _rebuildScheduled = false;
        if (_state.isReleased()) return;
        // Hidden in a shown window: nobody sees the result until it is shown.
        // A screen never shown (built off screen) keeps rebuilding on notices.
        if (hiddenInShownWindow()) {
          _rebuildWhenShown = true;
          return;
        }
        runRebuild();
      },
      Qt::QueuedConnection);
}

bool Screen::rebuildsWhenShown() {
  if (isVisible()) return false;
  _rebuildWhenShown = true;
  return true;
}

bool Screen::hiddenInShownWindow() const { return !isVisible() && window()->isVisible(); }

void Screen::runRebuild() {
  _rebuildWhenShown = false;
  ++_rebuilds;
  rebuild();
  if (_repaintsOnRebuild) update();
}

bool Screen::event(QEvent* event) {
  // Children got their show events first; this screen rebuilds before its first paint.
  if (event->type() == QEvent::Show && _rebuildWhenShown && !_state.isReleased()) runRebuild();
  return QWidget::event(event);
}

}  // namespace zelmora::ui
