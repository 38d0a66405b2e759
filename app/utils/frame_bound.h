#pragma once
// A coroutine lambda's captures live in the lambda object, which its holder
// (a callback slot, a sheet's config, a widget) may free while the coroutine
// waits; its parameters are copied into the coroutine's own frame. So a
// callback that awaits is written as a captureless body whose first
// parameters are the values it keeps:
//
//   config.onApproved = frameBound(
//       [](std::shared_ptr<Sheet> self, std::optional<QString> rrn) -> QCoro::Task<bool> { ... }, self);
//
// The body may not capture, and the kept values are taken by value.

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace zelmora {

namespace frame_bound_detail {

template <typename Call>
struct Parameters;
template <typename C, typename R, typename... A>
struct Parameters<R (C::*)(A...) const> {
  using type = std::tuple<A...>;
};

template <typename Tuple, std::size_t... I>
constexpr bool noReferences(std::index_sequence<I...>) {
  return (!std::is_reference_v<std::tuple_element_t<I, Tuple>> && ...);
}

}  // namespace frame_bound_detail

template <typename Body, typename... Kept>
auto frameBound(Body body, Kept... kept) {
  static_assert(std::is_empty_v<Body>, "the body captures nothing: what it keeps comes as parameters");
  using Params = typename frame_bound_detail::Parameters<decltype(&Body::operator())>::type;
  static_assert(frame_bound_detail::noReferences<Params>(std::make_index_sequence<sizeof...(Kept)>{}),
                "the kept values are parameters by value: a reference would point into the lambda again");
  return [body, kept...](auto&&... args) { return body(kept..., std::forward<decltype(args)>(args)...); };
}

}  // namespace zelmora
