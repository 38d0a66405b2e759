#pragma once
// A lock for coroutines on the UI thread. Waiters enter in arrival order: the
// holder hands the lock straight to the first waiter, so nobody can overtake.

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <deque>
#include <memory>

namespace zelmora {

class AsyncLock {
 public:
  class Guard {
   public:
    Guard() = default;
    explicit Guard(AsyncLock* lock) : _lock(lock) {}
    Guard(Guard&& other) noexcept : _lock(other._lock) { other._lock = nullptr; }
    Guard& operator=(Guard&& other) noexcept;
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() { release(); }
    void release();

   private:
    AsyncLock* _lock = nullptr;
  };

  AsyncLock() = default;
  AsyncLock(const AsyncLock&) = delete;
  AsyncLock& operator=(const AsyncLock&) = delete;

  QCoro::Task<Guard> lock();
  bool isLocked() const { return _locked; }
  int waiting() const { return int(_waiters.size()); }

  // Runs `fn` (a callable returning a QCoro::Task) while holding the lock.
  template <typename F>
  auto synchronized(F fn) -> decltype(fn()) {
    Guard guard = co_await lock();
    co_return co_await fn();
  }

 private:
  struct Awaiter {
    AsyncLock* lock;
    bool await_ready() const noexcept { return !lock->_locked; }
    void await_suspend(std::coroutine_handle<> h) { lock->_waiters.push_back(h); }
    void await_resume() const noexcept {}
  };
  void unlock();

  bool _locked = false;
  std::deque<std::coroutine_handle<>> _waiters;
};

}  // namespace zelmora
