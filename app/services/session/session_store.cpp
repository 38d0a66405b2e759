/*
 * Gives typed access to the cloudInformationBox. The readers build on get and treat a box that is
 * not open like a missing value, while the writers go through openBox, which requires an open one.
 * The box is looked up on each call and nothing is cached here.
 */
#include "services/session/session_store.h"

#include "services/store/box.h"
#include "services/store/store.h"

#include <qcoro/qcorotask.h>

namespace zelmora::session {

store::Box* SessionStore::box() const { return store::openedBox(store::boxes::cloudInformationBox); }

store::Box& SessionStore::openBox() const { return store::requireOpenedBox(store::boxes::cloudInformationBox); }

std::optional<store::Value> SessionStore::get(const QString& key) const {
  store::Box* b = box();
  if (!b) return std::nullopt;
  store::Value v = b->get(key);
  // A stored null reads the same as a missing key.
  if (v.isNull()) return std::nullopt;
  return v;
}

std::optional<QString> SessionStore::text(const QString& key) const {
  const auto v = get(key);
  if (!v || !v->isText()) return std::nullopt;
  return v->toText();
}

bool SessionStore::flag(const QString& key) const {
  const auto v = get(key);
  if (!v) return false;
  // Stricter than the other readers, which treat a value of the wrong kind as absent.
  if (!v->isBool()) {
    throw SessionValueError("The stored value of " + key.toStdString() + " is not a flag but " +
                            store::Value::kindName(v->kind()));
  }
  return v->toBool();
}

std::optional<double> SessionStore::real(const QString& key) const {
  const auto v = get(key);
  // Whole numbers count too: a stored 320 reads as 320.0.
  if (!v || !(v->isDouble() || v->isInt())) return std::nullopt;
  return v->toDouble();
}

std::optional<QStringList> SessionStore::textList(const QString& key) const {
  const auto v = get(key);
  if (!v || !v->isList()) return std::nullopt;
  QStringList out;
  for (const store::Value& item : v->items()) {
    // Other items are skipped, so the result can be shorter than the stored list.
    if (item.isText()) out.append(item.toText());
  }
  return out;
}

// The parameters are taken by value so that they live in the coroutine while it is suspended.
QCoro::Task<void> SessionStore::put(QString key, store::Value value) { co_await openBox().safePut(key, value); }

QCoro::Task<void> SessionStore::remove(QString key) { co_await openBox().safeDelete(key); }

QCoro::Task<void> SessionStore::putText(QString key, std::optional<QString> value) {
  // No value removes the key; an empty text is still stored.
  if (value) {
    co_await put(std::move(key), store::Value(*value));
  } else {
    co_await remove(std::move(key));
  }
}

QCoro::Task<void> SessionStore::putFlag(QString key, std::optional<bool> value) {
  if (value) {
    co_await put(std::move(key), store::Value(*value));
  } else {
    co_await remove(std::move(key));
  }
}

QCoro::Task<void> SessionStore::flush() { co_await openBox().flush(); }

}  // namespace zelmora::session
