/*
 * Turns the store's asynchronous calls into blocking ones through the run_task drivers, and reads
 * or replaces raw file bytes without the store.
 */
#pragma once
// Shared helpers of the store tests: a temporary store folder and raw file access.

#include "services/store/store.h"
#include "support/run_task.h"

#include <QFile>
#include <QTemporaryDir>

namespace zelmora::store::testing {

inline QByteArray readFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  // A failed ASSERT returns from this helper only; the calling test runs on.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

inline Box* open(Store& store, const QString& name, OpenOptions options = {}) {
  auto box = zelmora::testing::runTask(store.openBox(name, std::move(options)));
  return box ? *box : nullptr;
}

template <typename T>
void wait(Pending<T> p) {
  // `p` is a parameter, not a capture, so it lives in the coroutine frame even if that outlives
  // the lambda.
  zelmora::testing::runVoidTask([](Pending<T> p) -> QCoro::Task<void> { co_await p; }(std::move(p)));
}

inline void run(QCoro::Task<void> task) { zelmora::testing::runVoidTask(std::move(task)); }

}  // namespace zelmora::store::testing
