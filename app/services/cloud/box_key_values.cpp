/*
 * Backs the session keys with a store box that is resolved again on each operation: reads answer
 * nullopt when it is missing or closed, while writes throw when there is none.
 */
#include "services/cloud/box_key_values.h"

#include "services/store/box.h"
#include "services/store/store.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace zelmora::cloud {

store::Box* BoxKeyValues::box() const {
  // An injected box takes precedence; otherwise the lookup on each call picks up a box opened
  // after this object was built.
  if (_box) return _box;
  return store::openedBox(store::boxes::cloudInformationBox);
}

std::optional<Json> BoxKeyValues::get(const QString& key) const {
  store::Box* b = box();
  if (!b || !b->isOpen() || !b->containsKey(key)) return std::nullopt;
  return b->getJson(key);
}

QCoro::Task<void> BoxKeyValues::safePut(const QString& key, Json value) {
  store::Box* b = box();
  // Inside a coroutine this throw is kept in the task and reaches the caller at co_await.
  if (!b) throw std::runtime_error("Box has already been closed.");
  co_await b->safePut(key, store::Value::fromJson(value));
}

QCoro::Task<void> BoxKeyValues::safeDelete(const QString& key) {
  store::Box* b = box();
  if (!b) throw std::runtime_error("Box has already been closed.");
  co_await b->safeDelete(key);
}

}  // namespace zelmora::cloud
