#include "utils/async_lock.h"

#include <QCoreApplication>
#include <QTimer>

namespace zelmora {

AsyncLock::Guard& AsyncLock::Guard::operator=(Guard&& other) noexcept {
  if (this != &other) {
    release();
    _lock = other._lock;
    other._lock = nullptr;
  }
  return *this;
}

void AsyncLock::Guard::release() {
  if (_lock) {
    AsyncLock* lock = _lock;
    _lock = nullptr;
    lock->unlock();
  }
}

QCoro::Task<AsyncLock::Guard> AsyncLock::lock() {
  if (_locked) {
    // Ownership is handed over by unlock(); we wake up already holding it.
    co_await Awaiter{this};
  } else {
    _locked = true;
  }
  co_return Guard(this);
}

void AsyncLock::unlock() {
  if (_waiters.empty()) {
    _locked = false;
    return;
  }
  auto next = _waiters.front();
  _waiters.pop_front();
  // Resume on the next turn of the event loop, not inside the releaser's frame.
  QTimer::singleShot(0, QCoreApplication::instance(), [next]() { next.resume(); });
}

}  // namespace zelmora
