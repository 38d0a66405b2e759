#pragma once
// The screen model. A screen is a widget with a state part (`ScreenState`)
// that owns the screen's timers, subscriptions and controllers and releases
// them when the screen goes (popped from its navigator or destroyed). A screen
// that listens to a notifier repaints on each notice: `rebuild()` runs once per
// burst of notices, on the next turn of the event loop. A screen hidden in a
// shown window (a tab not chosen, the order screen behind the floor plan)
// rebuilds once when it is shown again, not on every notice meanwhile.
//
//   class KitchenPage : public Screen {
//     KitchenPage(AppStateModel& model) {
//       listenTo(model, area::kitchen);                     // rebuild() on each kitchen notice
//       state().timer().startPeriodic(1000, [this] { tick(); });
//     }
//     void rebuild() override { ... read the model, set labels ... }
//   };

#include "utils/change_notifier.h"
#include "utils/clock.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace zelmora::ui {

class ScreenState final {
 public:
  ScreenState() = default;
  ~ScreenState() { release(); }
  ScreenState(const ScreenState&) = delete;
  ScreenState& operator=(const ScreenState&) = delete;

  // A new timer owned by the screen (stopped and freed on release).
  ClockTimer& timer();
  void keep(Subscription subscription);
  // Keeps any controller object until release; destroyed in reverse order.
  template <typename T>
  T* own(std::unique_ptr<T> object) {
    T* raw = object.get();
    _owned.push_back(std::shared_ptr<void>(std::move(object)));
    return raw;
  }
  // Runs `fn` on release (after timers and subscriptions are gone).
  void onRelease(std::function<void()> fn) { _releaseActions.push_back(std::move(fn)); }

  // Stops every timer, cancels every subscription, frees the owned objects.
  void release();
  bool isReleased() const { return _released; }
  int activeTimerCount() const;
  int activeSubscriptionCount() const;

 private:
  std::vector<std::unique_ptr<ClockTimer>> _timers;
  std::vector<Subscription> _subscriptions;
  std::vector<std::shared_ptr<void>> _owned;
  std::vector<std::function<void()>> _releaseActions;
  bool _released = false;
};

class Screen : public QWidget {
  Q_OBJECT

 public:
  explicit Screen(QWidget* parent = nullptr);
  ~Screen() override;

  ScreenState& state() { return _state; }
  // Called by the navigator when the screen's route goes; also by the destructor.
  void dispose();
  bool isDisposed() const { return _state.isReleased(); }
  int rebuildCount() const { return _rebuilds; }
  // A rebuild held back while the screen is hidden, run when it is shown.
  bool rebuildPending() const { return _rebuildWhenShown; }

 protected:
  // Repaints on every notice of `notifier` until the screen goes; with
  // `areas`, only on the notices of those areas.
  void listenTo(ChangeNotifier& notifier, NoticeAreas areas = NoticeAreas::all());
  // Repaints only when the selected value changes.
  template <typename T>
  void select(ChangeNotifier& notifier, std::function<T()> selector) {
    select<T>(notifier, NoticeAreas::all(), std::move(selector));
  }
  template <typename T>
  void select(ChangeNotifier& notifier, NoticeAreas areas, std::function<T()> selector) {
    auto last = std::make_shared<T>(selector());
    _state.keep(listen(notifier, areas, [this, selector = std::move(selector), last]() {
      // Hidden: nothing is read now; the screen rebuilds when shown.
      if (hiddenInShownWindow()) {
        _rebuildWhenShown = true;
        return;
      }
      T now = selector();
      if (now == *last) return;
      *last = std::move(now);
      markNeedsRebuild();
    }));
  }
  // Schedules one rebuild() on the next turn of the event loop.
  void markNeedsRebuild();
  // Not on screen (hidden, or built before its window shows): the screen rebuilds when it is shown,
  // and this answers true.
  bool rebuildsWhenShown();
  // Reads the state and sets the widgets; the default repaints.
  virtual void rebuild() {}
  // Off: a rebuild repaints only the widgets it changed (for a screen whose
  // children repaint themselves on change and whose own paint shows no state).
  void setRepaintsOnRebuild(bool on) { _repaintsOnRebuild = on; }
  bool event(QEvent* event) override;

 private:
  ScreenState _state;
  void runRebuild();
  bool hiddenInShownWindow() const;

  bool _rebuildScheduled = false;
  bool _rebuildWhenShown = false;
  bool _repaintsOnRebuild = true;
  int _rebuilds = 0;
};

}  // namespace zelmora::ui
