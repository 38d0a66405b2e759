#include "services/store/hive_write_protector.h"

#include "utils/async_lock.h"

#include <map>
#include <memory>

namespace zelmora::store {

namespace {

// Held across one write of ours; at its end the key's lock goes when nobody
// holds or waits for it, so the locks of keys written once (every check, every
// queued operation) do not pile up for the process's life. A lock that was
// handed to a waiter stays locked and stays.
class WriteHold {
 public:
  WriteHold(std::map<Key, std::unique_ptr<AsyncLock>>& locks, Key key, AsyncLock::Guard guard)
      : _locks(locks), _key(std::move(key)), _guard(std::move(guard)) {}
  WriteHold(const WriteHold&) = delete;
  WriteHold& operator=(const WriteHold&) = delete;
  ~WriteHold() {
    _guard.release();
    auto it = _locks.find(_key);
    if (it != _locks.end() && !it->second->isLocked() && it->second->waiting() == 0) _locks.erase(it);
  }

 private:
  std::map<Key, std::unique_ptr<AsyncLock>>& _locks;
  Key _key;
  AsyncLock::Guard _guard;
};

}  // namespace

AsyncLock& HiveWriteProtector::lockFor(Box& box, const Key& key) {
  // Made on first use; kept while in use (see WriteHold).
  auto& lock = box._keyLocks[key];
  if (!lock) lock = std::make_unique<AsyncLock>();
  return *lock;
}

std::size_t HiveWriteProtector::lockCount(const Box& box) { return box._keyLocks.size(); }

std::size_t HiveWriteProtector::busyLockCount(const Box& box) {
  std::size_t busy = 0;
  for (const auto& [key, lock] : box._keyLocks)
    if (lock->isLocked() || lock->waiting() > 0) ++busy;
  return busy;
}

QCoro::Task<void> HiveWriteProtector::safePut(Box& box, Key key, Value value) {
  QCoro::Task<AsyncLock::Guard> locking = lockFor(box, key).lock();
  AsyncLock::Guard guard = co_await std::move(locking);
  const WriteHold hold(box._keyLocks, key, std::move(guard));
  Write write = box.put(key, value);
  co_await write;
}

QCoro::Task<void> HiveWriteProtector::safeDelete(Box& box, Key key) {
  QCoro::Task<AsyncLock::Guard> locking = lockFor(box, key).lock();
  AsyncLock::Guard guard = co_await std::move(locking);
  const WriteHold hold(box._keyLocks, key, std::move(guard));
  Write write = box.remove(key);
  co_await write;
}

QCoro::Task<void> HiveWriteProtector::safeUpdate(Box& box, Key key, std::function<Value(const Value&)> update) {
  QCoro::Task<AsyncLock::Guard> locking = lockFor(box, key).lock();
  AsyncLock::Guard guard = co_await std::move(locking);
  const WriteHold hold(box._keyLocks, key, std::move(guard));
  if (!box.containsKey(key)) co_return;
  Pending<Value> reading = box.read(key);
  const Value current = co_await reading;
  if (!box.containsKey(key)) co_return;
  const Value next = update(current);
  Write write = box.put(key, next);
  co_await write;
}

}  // namespace zelmora::store
