#pragma once
// A small text-keyed map that keeps its keys in the order they were added, as
// the JSON maps of records do (organization id → price and the like).

#include <QString>

#include <algorithm>
#include <utility>
#include <vector>

namespace zelmora::sales {

template <class V>
class OrderedMap {
 public:
  using Entry = std::pair<QString, V>;

  const V* find(const QString& key) const {
    auto it = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.first == key; });
    return it == _entries.end() ? nullptr : &it->second;
  }
  V* find(const QString& key) {
    auto it = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.first == key; });
    return it == _entries.end() ? nullptr : &it->second;
  }
  bool contains(const QString& key) const { return find(key) != nullptr; }
  // Replaces the value of a present key in place, else appends the key.
  void set(const QString& key, V value) {
    if (V* v = find(key)) {
      *v = std::move(value);
    } else {
      _entries.emplace_back(key, std::move(value));
    }
  }
  bool remove(const QString& key) {
    auto it = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.first == key; });
    if (it == _entries.end()) return false;
    _entries.erase(it);
    return true;
  }
  void clear() { _entries.clear(); }

  bool empty() const { return _entries.empty(); }
  std::size_t size() const { return _entries.size(); }
  auto begin() const { return _entries.begin(); }
  auto end() const { return _entries.end(); }
  auto begin() { return _entries.begin(); }
  auto end() { return _entries.end(); }

  friend bool operator==(const OrderedMap& a, const OrderedMap& b) { return a._entries == b._entries; }

 private:
  std::vector<Entry> _entries;
};

}  // namespace zelmora::sales
