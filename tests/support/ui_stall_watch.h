#pragma once
// Watches the UI thread for pauses: a timer of the UI thread beats every few
// milliseconds, a thread of its own notices a beat that is late and, when
// asked to, samples the UI thread's stack during the pause (a signal makes
// the UI thread write its frames; they go to stderr, for addr2line).
//
//   UiStallWatch watch(/*sampleOverMs=*/50);  // 0: only the longest pause is kept
//   ... the run ...
//   watch.stop();
//   std::cout << watch.longestMs();

#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

namespace zelmora::testing {

class UiStallWatch {
 public:
  explicit UiStallWatch(qint64 sampleOverMs = 0) : _sampleOverMs(sampleOverMs) {
    _beat.setTimerType(Qt::PreciseTimer);
    _beat.setInterval(5);
    QObject::connect(&_beat, &QTimer::timeout, [this] {
      _longestMs = std::max(_longestMs, _since.restart());
      _lastBeatMs.store(_clock.elapsed(), std::memory_order_relaxed);
    });
    _clock.start();
    _since.start();
    _beat.start();
    if (_sampleOverMs <= 0) return;
    _ui = pthread_self();
    struct sigaction action {};
    action.sa_handler = &UiStallWatch::writeFrames;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR2, &action, &_previous);
    void* warm[2];
    backtrace(warm, 2);  // loads the unwinder before any signal needs it
    _watcher = std::thread([this] { watch(); });
  }
  ~UiStallWatch() { stop(); }
  UiStallWatch(const UiStallWatch&) = delete;
  UiStallWatch& operator=(const UiStallWatch&) = delete;

  void stop() {
    _beat.stop();
    _stopping.store(true);
    if (!_watcher.joinable()) return;
    _watcher.join();
    sigaction(SIGUSR2, &_previous, nullptr);
  }
  qint64 longestMs() const { return _longestMs; }

 private:
  static inline void* s_frames[64];
  static inline std::atomic<int> s_count{-1};
  static void writeFrames(int) { s_count.store(backtrace(s_frames, 64)); }

  void watch() {
    qint64 sampledBeat = -1;
    int samples = 0;
    while (!_stopping.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      const qint64 beat = _lastBeatMs.load(std::memory_order_relaxed);
      if (sampledBeat >= 0 && beat != sampledBeat) {
        // The beat after a sampled pause tells how long the pause was.
        std::fprintf(stderr, "ui-stall end beat=%lld lasted=%lldms\n", static_cast<long long>(sampledBeat),
                     static_cast<long long>(beat - sampledBeat));
        sampledBeat = -1;
      }
      const qint64 late = _clock.elapsed() - beat;
      if (late < _sampleOverMs || samples >= 400) continue;
      // One sample per 2 ms of a pause; the frames of the same pause share its beat.
      s_count.store(-1);
      pthread_kill(_ui, SIGUSR2);
      for (int i = 0; i < 100 && s_count.load() < 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const int n = s_count.load();
      if (n <= 0) continue;
      std::fprintf(stderr, "ui-stall %s beat=%lld late=%lldms\n", beat == sampledBeat ? "same" : "new",
                   static_cast<long long>(beat), static_cast<long long>(late));
      backtrace_symbols_fd(s_frames, n, STDERR_FILENO);
      sampledBeat = beat;
      ++samples;
    }
  }

  const qint64 _sampleOverMs;
  QTimer _beat;
  QElapsedTimer _clock;
  QElapsedTimer _since;
  qint64 _longestMs = 0;
  std::atomic<qint64> _lastBeatMs{0};
  std::atomic<bool> _stopping{false};
  pthread_t _ui{};
  struct sigaction _previous {};
  std::thread _watcher;
};

}  // namespace zelmora::testing
