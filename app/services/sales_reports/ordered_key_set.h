#pragma once
// An insertion-ordered set of texts with constant-time lookups: the check
// keys of report rows, which grow to tens of thousands in a busy shift.

#include <QSet>
#include <QString>

#include <vector>

namespace zelmora::sales_reports {

class OrderedKeySet {
 public:
  // True when the key was not there yet.
  bool insert(const QString& key) {
    if (_index.contains(key)) return false;
    _index.insert(key);
    _keys.push_back(key);
    return true;
  }
  bool contains(const QString& key) const { return _index.contains(key); }
  std::size_t size() const { return _keys.size(); }
  bool empty() const { return _keys.empty(); }
  const std::vector<QString>& keys() const { return _keys; }
  auto begin() const { return _keys.begin(); }
  auto end() const { return _keys.end(); }

 private:
  std::vector<QString> _keys;
  QSet<QString> _index;
};

}  // namespace zelmora::sales_reports
