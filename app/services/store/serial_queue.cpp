#include "services/store/serial_queue.h"

#include <QThreadPool>

#include <chrono>

namespace zelmora::store {

namespace {
QThreadPool& storePool() {
  static QThreadPool* pool = [] {
    auto* p = new QThreadPool();  // lives for the process, like the boxes
    p->setMaxThreadCount(4);
    p->setExpiryTimeout(30000);
    return p;
  }();
  return *pool;
}
}  // namespace

void runInStorePool(std::function<void()> job) { storePool().start(std::move(job)); }

std::shared_ptr<SerialQueue> SerialQueue::create(bool lingerForNext) {
  return std::shared_ptr<SerialQueue>(new SerialQueue(lingerForNext));
}

void SerialQueue::post(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _jobs.push_back(std::move(job));
    _waiting.fetch_add(1, std::memory_order_release);
    if (_running) {
      if (_lingering) _posted.notify_one();
      return;
    }
    _running = true;
  }
  // Started outside the lock, so the woken thread does not queue on it.
  storePool().start([self = shared_from_this()]() { self->drain(); });
}

// Called with the lock held and no job left. True when a job arrived while
// the worker lingered.
bool SerialQueue::nextArrives(std::unique_lock<std::mutex>& lock) {
  if (!_linger || _idleWaiters > 0) return false;
  using Clock = std::chrono::steady_clock;
  // First a brief spin, which catches a caller that answers within a wake-up's
  // time; then a sleep that still spares the pool a new start.
  constexpr auto kSpin = std::chrono::microseconds(150);
  constexpr auto kSleep = std::chrono::milliseconds(2);
  lock.unlock();
  const auto spinUntil = Clock::now() + kSpin;
  while (_waiting.load(std::memory_order_acquire) == 0 && Clock::now() < spinUntil) {
  }
  lock.lock();
  if (!_jobs.empty()) return true;
  if (_idleWaiters > 0) return false;
  _lingering = true;
  _posted.wait_for(lock, kSleep, [this] { return !_jobs.empty() || _idleWaiters > 0; });
  _lingering = false;
  return !_jobs.empty();
}

void SerialQueue::drain() {
  std::unique_lock<std::mutex> lock(_mutex);
  for (;;) {
    if (_jobs.empty() && !nextArrives(lock)) {
      _running = false;
      _idle.notify_all();
      return;
    }
    std::function<void()> job = std::move(_jobs.front());
    _jobs.pop_front();
    _waiting.fetch_sub(1, std::memory_order_relaxed);
    lock.unlock();
    job();
    job = nullptr;  // what the job holds goes before the lock is taken again
    lock.lock();
  }
}

void SerialQueue::waitIdle() {
  std::unique_lock<std::mutex> lock(_mutex);
  ++_idleWaiters;
  _posted.notify_all();
  _idle.wait(lock, [this] { return !_running && _jobs.empty(); });
  --_idleWaiters;
}

}  // namespace zelmora::store
