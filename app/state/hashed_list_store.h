#pragma once
// A reference list kept with the hash the cloud gave for it: the hash under
// its key of `cloudInformationBox`, and the order of the two writes that
// keeps a stored hash honest.

#include "utils/task_fwd.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

namespace zelmora {

// The hash under `key`; none when the box is closed or the value is not a text.
std::optional<QString> readListHash(const char* key);
// Stores `hash` under `key` through the write lock, or deletes the key for
// none. Raises store::BoxClosedError when the box is closed.
QCoro::Task<void> writeListHash(const char* key, std::optional<QString> hash);

// The fetched list goes to disk first (`save`), then, while `current()`
// still holds, the hash that vouches for it (`vouch`): a crash in between
// never leaves a matching hash over an empty or older copy. Answers false
// when `alive()` fails after a write (the state object is gone).
template <typename Save, typename Vouch, typename Alive, typename Current>
QCoro::Task<bool> saveListThenHash(Save save, Vouch vouch, Alive alive, Current current) {
  QCoro::Task<void> saving = save();
  co_await std::move(saving);
  if (!alive()) co_return false;
  if (current()) {
    QCoro::Task<void> vouching = vouch();
    co_await std::move(vouching);
    if (!alive()) co_return false;
  }
  co_return true;
}

}  // namespace zelmora
