#pragma once
// The injectable clock. Everything that reads "now", waits, or schedules a
// timer goes through appClock(), so tests can install a FakeClock and move time.

#include "utils/date_time.h"
#include "utils/task_fwd.h"

#include <QObject>
#include <QPointer>

#include <cstddef>
#include <functional>
#include <map>

namespace zelmora {

class Clock {
 public:
  using TimerId = quint64;
  virtual ~Clock() = default;
  virtual qint64 nowUs() const = 0;       // wall clock, microseconds since the epoch
  virtual qint64 monotonicMs() const = 0;  // never goes back
  // Calls `fn` once after `delayMs` on the UI thread. `context` (optional)
  // cancels the call when it is destroyed.
  virtual TimerId callAfter(qint64 delayMs, std::function<void()> fn, QObject* context = nullptr) = 0;
  virtual void cancel(TimerId id) = 0;

  qint64 nowMs() const;
  DateTime now() const { return DateTime::fromMicrosecondsSinceEpoch(nowUs(), false); }
  DateTime nowUtc() const { return DateTime::fromMicrosecondsSinceEpoch(nowUs(), true); }
};

Clock& appClock();
// Installs a clock for the whole process; nullptr restores the system clock.
void setClock(Clock* clock);

class SystemClock final : public Clock {
 public:
  SystemClock();
  ~SystemClock() override;
  qint64 nowUs() const override;
  qint64 monotonicMs() const override;
  TimerId callAfter(qint64 delayMs, std::function<void()> fn, QObject* context = nullptr) override;
  void cancel(TimerId id) override;
  // Diagnostics for tests: timers set that have not fired, been cancelled or gone with their owner.
  std::size_t timerCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

// A clock that moves only when told. Timers due within an advance run in due
// order (ties in the order they were set), with now set to their due time.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(qint64 startUs = 1709636829120000);  // 2024-03-05T11:07:09.120Z
  qint64 nowUs() const override { return _nowUs; }
  qint64 monotonicMs() const override { return _monotonicUs / 1000; }
  TimerId callAfter(qint64 delayMs, std::function<void()> fn, QObject* context = nullptr) override;
  void cancel(TimerId id) override;

  void advanceMs(qint64 ms);
  // Moves the wall clock only (as when the system time is changed).
  void setNowUs(qint64 us) { _nowUs = us; }
  int pendingTimers() const { return int(_timers.size()); }

 private:
  struct Timer {
    std::function<void()> fn;
    QPointer<QObject> context;
    bool hasContext;
  };
  qint64 _nowUs;
  qint64 _monotonicUs = 0;
  TimerId _next = 1;
  std::map<std::pair<qint64, TimerId>, Timer> _timers;  // (due monotonic µs, id)
};

// Waits on the installed clock.
QCoro::Task<void> delay(qint64 ms);

// A timer object on the installed clock, stopped when destroyed.
class ClockTimer final {
 public:
  ClockTimer() = default;
  ~ClockTimer() { stop(); }
  ClockTimer(const ClockTimer&) = delete;
  ClockTimer& operator=(const ClockTimer&) = delete;

  void startSingleShot(qint64 ms, std::function<void()> fn);
  void startPeriodic(qint64 ms, std::function<void()> fn);
  void stop();
  bool isActive() const { return _id != 0; }

 private:
  void arm();
  Clock::TimerId _id = 0;
  qint64 _intervalMs = 0;
  bool _periodic = false;
  std::function<void()> _fn;
};

}  // namespace zelmora
