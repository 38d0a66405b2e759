#pragma once
// A result that arrives later on the UI thread, awaitable from coroutines.
// Copies share one state; dropping every copy is fine (fire and forget).

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace zelmora::store {

template <typename T>
class Pending {
  struct Nothing {};
  using Stored = std::conditional_t<std::is_void_v<T>, Nothing, T>;

 public:
  struct State {
    bool done = false;
    std::optional<Stored> value;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;

    void resumeWaiters() {
      done = true;
      auto waiting = std::move(waiters);
      waiters.clear();
      for (auto h : waiting) h.resume();
    }
    void finishError(std::exception_ptr e) {
      error = std::move(e);
      resumeWaiters();
    }
  };

  Pending() : _s(std::make_shared<State>()) {}
  explicit Pending(std::shared_ptr<State> state) : _s(std::move(state)) {}

  // An already finished result.
  template <typename U = T>
  static Pending ready(U&& value) requires(!std::is_void_v<T>) {
    Pending p;
    p._s->value.emplace(std::forward<U>(value));
    p._s->done = true;
    return p;
  }
  static Pending ready() requires(std::is_void_v<T>) {
    Pending p;
    p._s->value.emplace();
    p._s->done = true;
    return p;
  }
  static Pending failed(std::exception_ptr e) {
    Pending p;
    p._s->error = std::move(e);
    p._s->done = true;
    return p;
  }

  const std::shared_ptr<State>& state() const { return _s; }
  bool isDone() const { return _s->done; }
  bool failedWithError() const { return _s->done && _s->error; }

  bool await_ready() const noexcept { return _s->done; }
  void await_suspend(std::coroutine_handle<> h) { _s->waiters.push_back(h); }
  T await_resume() const {
    if (_s->error) std::rethrow_exception(_s->error);
    if constexpr (!std::is_void_v<T>) return *_s->value;
  }

 private:
  std::shared_ptr<State> _s;
};

// The handle of one put, delete or batch: co_await it to know the data is on
// disk (flushed to the device); a failed write rethrows its error there.
using Write = Pending<void>;

}  // namespace zelmora::store
