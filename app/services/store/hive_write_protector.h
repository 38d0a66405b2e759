#pragma once
// Per-box-and-key write locks. Two flows that read, change and write the same
// key pass through here so that their writes land in call order. Locks are
// FIFO and not re-entrant; each box keeps the locks of its keys.
//
//   co_await HiveWriteProtector::safePut(*box, key, value);   // or box->safePut(key, value)
//   co_await HiveWriteProtector::safeUpdate(*box, key, [](const Value& v) { return changed(v); });

#include "services/store/box.h"

#include <qcoro/qcorotask.h>

#include <cstddef>
#include <functional>

namespace zelmora {
class AsyncLock;
}

namespace zelmora::store {

class HiveWriteProtector final {
 public:
  HiveWriteProtector() = delete;

  // Wait for the lock, write, wait until the write is on disk, release.
  static QCoro::Task<void> safePut(Box& box, Key key, Value value);
  static QCoro::Task<void> safeDelete(Box& box, Key key);
  // When the key is present: calls `update` with its value (synchronously)
  // and writes the result; when absent: calls nothing and writes nothing.
  static QCoro::Task<void> safeUpdate(Box& box, Key key, std::function<Value(const Value&)> update);

  // The key's lock. The safe writes drop it once idle: take it and lock it
  // at once, and look it up again after a wait rather than keep the reference.
  static AsyncLock& lockFor(Box& box, const Key& key);
  // Diagnostics for tests: the locks the box keeps, and those held or waited for.
  static std::size_t lockCount(const Box& box);
  static std::size_t busyLockCount(const Box& box);
};

}  // namespace zelmora::store
