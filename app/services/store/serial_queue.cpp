#include "services/store/serial_queue.h"

#include <QThreadPool>

#include <chrono>
#include <thread>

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

std::shared_ptr<SerialQueue> SerialQueue::create() { return std::shared_ptr<SerialQueue>(new SerialQueue()); }

void SerialQueue::post(std::function<void()> job) {
  std::lock_guard<std::mutex> lock(_mutex);
  _jobs.push_back(std::move(job));
  _posted.store(1, std::memory_order_release);
  if (_running) return;
  _running = true;
  storePool().start([self = shared_from_this()]() { self->drain(); });
}

void SerialQueue::drain() {
  for (;;) {
    std::function<void()> job;
    {
      std::lock_guard<std::mutex> lock(_mutex);
      if (!_jobs.empty()) {
        job = std::move(_jobs.front());
        _jobs.pop_front();
      }
    }
    if (job) {
      job();
      continue;
    }
    // A caller that awaits each write posts the next one a moment after the
    // last finished: waiting briefly here saves waking a pool thread per write.
    const auto until = std::chrono::steady_clock::now() + kLinger;
    while (_posted.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::yield();
    std::lock_guard<std::mutex> lock(_mutex);
    _posted.store(0, std::memory_order_relaxed);
    if (_jobs.empty()) {
      _running = false;
      _idle.notify_all();
      return;
    }
  }
}

void SerialQueue::waitIdle() {
  std::unique_lock<std::mutex> lock(_mutex);
  _idle.wait(lock, [this] { return !_running && _jobs.empty(); });
}

}  // namespace zelmora::store
