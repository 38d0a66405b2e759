#include "services/store/hive_write_protector.h"

#include "utils/async_lock.h"

#include <map>
#include <memory>

namespace zelmora::store {

AsyncLock& HiveWriteProtector::lockFor(const QString& boxName, const Key& key) {
  // Made on first use and kept for the process.
  static std::map<QString, std::unique_ptr<AsyncLock>> locks;
  const QString name = boxName.toLower() + u"::" + key.toString();
  auto& lock = locks[name];
  if (!lock) lock = std::make_unique<AsyncLock>();
  return *lock;
}

QCoro::Task<void> HiveWriteProtector::safePut(Box& box, Key key, Value value) {
  auto guard = co_await lockFor(box.name(), key).lock();
  Write write = box.put(key, value);
  co_await write;
}

QCoro::Task<void> HiveWriteProtector::safeDelete(Box& box, Key key) {
  auto guard = co_await lockFor(box.name(), key).lock();
  Write write = box.remove(key);
  co_await write;
}

QCoro::Task<void> HiveWriteProtector::safeUpdate(Box& box, Key key, std::function<Value(const Value&)> update) {
  auto guard = co_await lockFor(box.name(), key).lock();
  if (!box.containsKey(key)) co_return;
  Pending<Value> reading = box.read(key);
  const Value current = co_await reading;
  if (!box.containsKey(key)) co_return;
  const Value next = update(current);
  Write write = box.put(key, next);
  co_await write;
}

}  // namespace zelmora::store
