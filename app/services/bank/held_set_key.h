#pragma once
// A key held in a set while an operation runs and removed on every way out,
// so a "busy" question answers right even when the operation throws.
//
//   HeldSetKey busy(_cancelling, sessionId);

#include <QString>

#include <set>
#include <utility>

namespace zelmora::bank {

struct HeldSetKey {
  std::set<QString>& keys;
  QString key;
  HeldSetKey(std::set<QString>& k, QString name) : keys(k), key(std::move(name)) { keys.insert(key); }
  ~HeldSetKey() { keys.erase(key); }
  HeldSetKey(const HeldSetKey&) = delete;
  HeldSetKey& operator=(const HeldSetKey&) = delete;
};

}  // namespace zelmora::bank
