#include "utils/clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <QTimerEvent>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <chrono>
#include <coroutine>
#include <unordered_map>

namespace zelmora {

namespace {
Clock* g_installed = nullptr;
}

Clock& appClock() {
  if (g_installed) return *g_installed;
  static SystemClock system;
  return system;
}

void setClock(Clock* c) { g_installed = c; }

qint64 Clock::nowMs() const {
  const qint64 us = nowUs();
  return us / 1000 - ((us % 1000 != 0) && us < 0);
}

// One receiver holds every pending call as a plain timer of its own: a call
// costs no timer object, connection or deferred delete (the flicker's frames
// run through here several times a second).
struct SystemClock::Impl final : QObject {
  struct Pending {
    int timerId = 0;
    std::function<void()> fn;
    QPointer<QObject> context;
    bool hasContext = false;
  };
  QElapsedTimer elapsed;
  TimerId next = 1;
  std::unordered_map<TimerId, Pending> pending;
  std::unordered_map<int, TimerId> byTimer;
  std::size_t sweepAt = 64;

  // Calls whose context went leave the book: a deadline of a minute set by every request would
  // otherwise stay in it until it came due. Swept when the book has doubled, so a call costs O(1).
  void sweepGoneContexts() {
    for (auto it = pending.begin(); it != pending.end();) {
      if (it->second.hasContext && !it->second.context) {
        killTimer(it->second.timerId);
        byTimer.erase(it->second.timerId);
        it = pending.erase(it);
      } else {
        ++it;
      }
    }
    sweepAt = std::max<std::size_t>(64, 2 * pending.size());
  }

 protected:
  void timerEvent(QTimerEvent* event) override {
    const int timerId = event->timerId();
    killTimer(timerId);
    const auto found = byTimer.find(timerId);
    if (found == byTimer.end()) return;
    const auto it = pending.find(found->second);
    byTimer.erase(found);
    if (it == pending.end()) return;
    Pending call = std::move(it->second);
    pending.erase(it);
    if (!call.hasContext || call.context) call.fn();
  }
};

SystemClock::SystemClock() : _impl(std::make_unique<Impl>()) {
  _impl->elapsed.start();
  // Calls run on the UI thread, whichever thread read the clock first.
  if (QCoreApplication* app = QCoreApplication::instance(); app && _impl->thread() != app->thread())
    _impl->moveToThread(app->thread());
}
SystemClock::~SystemClock() = default;

qint64 SystemClock::nowUs() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

qint64 SystemClock::monotonicMs() const { return _impl->elapsed.elapsed(); }

Clock::TimerId SystemClock::callAfter(qint64 delayMs, std::function<void()> fn, QObject* context) {
  const TimerId id = _impl->next++;
  const int timerId = _impl->startTimer(std::chrono::milliseconds(std::max<qint64>(0, delayMs)), Qt::PreciseTimer);
  if (timerId == 0) return id;  // a thread without an event loop gets no call
  _impl->pending.emplace(id, Impl::Pending{timerId, std::move(fn), QPointer<QObject>(context), context != nullptr});
  _impl->byTimer.emplace(timerId, id);
  if (_impl->pending.size() > _impl->sweepAt) _impl->sweepGoneContexts();
  return id;
}

std::size_t SystemClock::timerCount() const {
  _impl->sweepGoneContexts();
  return _impl->pending.size();
}

void SystemClock::cancel(TimerId id) {
  const auto it = _impl->pending.find(id);
  if (it == _impl->pending.end()) return;
  _impl->killTimer(it->second.timerId);
  _impl->byTimer.erase(it->second.timerId);
  _impl->pending.erase(it);
}

FakeClock::FakeClock(qint64 startUs) : _nowUs(startUs) {}

Clock::TimerId FakeClock::callAfter(qint64 delayMs, std::function<void()> fn, QObject* context) {
  const TimerId id = _next++;
  _timers.emplace(std::make_pair(_monotonicUs + std::max<qint64>(0, delayMs) * 1000, id),
                  Timer{std::move(fn), context, context != nullptr});
  return id;
}

void FakeClock::cancel(TimerId id) {
  for (auto it = _timers.begin(); it != _timers.end(); ++it) {
    if (it->first.second == id) {
      _timers.erase(it);
      return;
    }
  }
}

void FakeClock::advanceMs(qint64 ms) {
  const qint64 target = _monotonicUs + ms * 1000;
  while (!_timers.empty() && _timers.begin()->first.first <= target) {
    auto node = _timers.extract(_timers.begin());
    const qint64 step = node.key().first - _monotonicUs;
    _monotonicUs += step;
    _nowUs += step;
    Timer& t = node.mapped();
    if (!t.hasContext || t.context) t.fn();
  }
  _nowUs += target - _monotonicUs;
  _monotonicUs = target;
}

namespace {
struct DelayAwaiter {
  qint64 ms;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) { appClock().callAfter(ms, [h]() { h.resume(); }); }
  void await_resume() const noexcept {}
};
}  // namespace

QCoro::Task<void> delay(qint64 ms) { co_await DelayAwaiter{ms}; }

void ClockTimer::startSingleShot(qint64 ms, std::function<void()> fn) {
  stop();
  _periodic = false;
  _intervalMs = ms;
  _fn = std::move(fn);
  arm();
}

void ClockTimer::startPeriodic(qint64 ms, std::function<void()> fn) {
  // The clock never fires while arming, so the kind can be set after it.
  startSingleShot(ms, std::move(fn));
  _periodic = true;
}

void ClockTimer::arm() {
  _id = appClock().callAfter(_intervalMs, [this]() {
    _id = 0;
    if (_periodic) arm();
    // Copy: the callback may restart or stop this timer.
    auto fn = _fn;
    fn();
  });
}

void ClockTimer::stop() {
  if (_id != 0) appClock().cancel(_id);
  _id = 0;
}

}  // namespace zelmora
