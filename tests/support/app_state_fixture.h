#pragma once
// A state object over a fresh store in a temporary folder, on a fake clock:
// what tests of AppStateModel's areas start from.

#include "state/app_state_model.h"
#include "services/cloud/cloud_key_values.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "support/run_task.h"
#include "utils/clock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace zelmora::testing {

class AppStateFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    clock.setNowUs(DateTime::local(2024, 3, 5, 12, 0, 0).microsecondsSinceEpoch());
    setClock(&clock);
    store = std::make_unique<store::Store>(dir.path());
    store::Store::setInstance(store.get());
    cloud::setDefaultCloudKeyValues(nullptr);  // the box of this store
    runVoidTask(store::StorageCleanup::openBoxes(*store));
    state = std::make_unique<AppStateModel>();
    AppStateModel::setInstance(state.get());
  }

  void TearDown() override {
    state.reset();
    cloud::setDefaultCloudKeyValues(nullptr);
    store.reset();
    store::Store::setInstance(nullptr);
    setClock(nullptr);
  }

  store::Box& box(const char* name) { return *store->box(QString::fromLatin1(name)); }

  // The terminal's identity as sign-in stores it, read back into the session.
  void storeTerminalIdentity(const QString& terminalId, const QString& organization, const QString& cloudPrefix) {
    store::Box& info = box(store::boxes::cloudInformationBox);
    runVoidTask(info.safePut(QStringLiteral("terminalId"), store::Value(terminalId)));
    runVoidTask(info.safePut(QStringLiteral("terminalOrganization"), store::Value(organization)));
    runVoidTask(info.safePut(QStringLiteral("cloudPrefix"), store::Value(cloudPrefix)));
    state->loadCloudPrefixFromStorage();
  }

  QTemporaryDir dir;
  FakeClock clock;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<AppStateModel> state;
};

}  // namespace zelmora::testing
