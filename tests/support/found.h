#pragma once
// A widget a test uses across waits. A screen may build its widgets anew at
// any turn of the event loop (a reload, a poll, a new layout), and on a slow
// machine that turn comes inside whatever wait the test makes; a pointer kept
// from before the wait then points at a freed widget. `Found` keeps the way
// to find the widget instead and finds it again on every use:
//
//   const Found card([&] { return page()->card(id); });
//   ASSERT_TRUE(waitFor([&] { return card && card->isExpanded(); }));
//   click(card->cancelButton());
//
// A raw pointer is for use before the next wait only.

#include <functional>
#include <type_traits>
#include <utility>

namespace zelmora::testing {

template <typename W>
class Found {
 public:
  explicit Found(std::function<W*()> find) : _find(std::move(find)) {}

  // The widget now; null while there is none.
  W* get() const { return _find(); }
  W* operator->() const { return _find(); }
  operator W*() const { return _find(); }
  explicit operator bool() const { return _find() != nullptr; }

 private:
  std::function<W*()> _find;
};

template <typename F>
Found(F) -> Found<std::remove_pointer_t<std::invoke_result_t<F>>>;

}  // namespace zelmora::testing
