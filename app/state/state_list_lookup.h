#pragma once
// Lookups over the areas' lists of shared records.
//
//   auto unit = lastMatch(_businessUnits, [&](const sales::BusinessUnit& u) { return u.id == id; });

namespace zelmora {

// The last item that `key` takes, or null: a later entry overrides an earlier one.
template <typename List, typename Key>
auto lastMatch(const List& list, Key key) -> typename List::value_type {
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (key(**it)) return *it;
  return nullptr;
}

template <typename List, typename Key>
auto firstMatch(const List& list, Key key) -> typename List::value_type {
  for (const auto& item : list)
    if (key(*item)) return item;
  return nullptr;
}

}  // namespace zelmora
