#include "services/store/serial_queue.h"

#include <QThreadPool>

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

std::shared_ptr<SerialQueue> SerialQueue::create() { return std::shared_ptr<SerialQueue>(new SerialQueue()); }

void SerialQueue::post(std::function<void()> job) {
  std::lock_guard<std::mutex> lock(_mutex);
  _jobs.push_back(std::move(job));
  if (_running) return;
  _running = true;
  storePool().start([self = shared_from_this()]() { self->drain(); });
}

void SerialQueue::drain() {
  for (;;) {
    std::function<void()> job;
    {
      std::lock_guard<std::mutex> lock(_mutex);
      if (_jobs.empty()) {
        _running = false;
        _idle.notify_all();
        return;
      }
      job = std::move(_jobs.front());
      _jobs.pop_front();
    }
    job();
  }
}

void SerialQueue::waitIdle() {
  std::unique_lock<std::mutex> lock(_mutex);
  _idle.wait(lock, [this] { return !_running && _jobs.empty(); });
}

}  // namespace zelmora::store
