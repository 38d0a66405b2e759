#pragma once
// The terminal's store over a test's folder: opened as the app opens it at a
// start (every box) and made the instance, and closed again; and a test
// over such a store in a temporary folder, on a fake clock.

#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "support/run_task.h"
#include "utils/clock.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace zelmora::testing {

inline void openStoreIn(std::unique_ptr<store::Store>& store, const QString& folder) {
  store = std::make_unique<store::Store>(folder);
  store::Store::setInstance(store.get());
  runVoidTask(store::StorageCleanup::openBoxes(*store));
}

inline void closeStore(std::unique_ptr<store::Store>& store) {
  store.reset();
  store::Store::setInstance(nullptr);
}

class StoreOnFakeClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    setClock(&clock);
    openStore();
  }
  void TearDown() override {
    closeStore(store);
    setClock(nullptr);
  }
  void openStore() { openStoreIn(store, dir.path()); }
  void reopenStore() {
    closeStore(store);
    openStore();
  }
  store::Box& info() { return *store->box(QString::fromLatin1(store::boxes::cloudInformationBox)); }

  QTemporaryDir dir;
  FakeClock clock;
  std::unique_ptr<store::Store> store;
};

}  // namespace zelmora::testing
