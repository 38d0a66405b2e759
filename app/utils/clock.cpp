#include "utils/clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

#include <qcoro/qcorotask.h>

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

struct SystemClock::Impl {
  QElapsedTimer elapsed;
  TimerId next = 1;
  std::unordered_map<TimerId, QPointer<QTimer>> timers;
  QObject context;  // ends the timers' links to this book when the clock goes
};

SystemClock::SystemClock() : _impl(std::make_unique<Impl>()) { _impl->elapsed.start(); }
SystemClock::~SystemClock() = default;

qint64 SystemClock::nowUs() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

qint64 SystemClock::monotonicMs() const { return _impl->elapsed.elapsed(); }

Clock::TimerId SystemClock::callAfter(qint64 delayMs, std::function<void()> fn, QObject* context) {
  const TimerId id = _impl->next++;
  auto* timer = new QTimer(context ? context : QCoreApplication::instance());
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
  Impl* impl = _impl.get();
  QObject::connect(timer, &QTimer::timeout, timer, [impl, id, timer, fn = std::move(fn)]() {
    impl->timers.erase(id);
    timer->deleteLater();
    fn();
  });
  // A timer that goes with its owner before it fires leaves the book too.
  QObject::connect(timer, &QObject::destroyed, &impl->context, [impl, id] { impl->timers.erase(id); });
  _impl->timers[id] = timer;
  timer->start(int(std::max<qint64>(0, delayMs)));
  return id;
}

std::size_t SystemClock::timerCount() const { return _impl->timers.size(); }

void SystemClock::cancel(TimerId id) {
  auto it = _impl->timers.find(id);
  if (it == _impl->timers.end()) return;
  if (it->second) {
    it->second->stop();
    it->second->deleteLater();
  }
  _impl->timers.erase(it);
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
