#pragma once
// The list pages' bars on a page of a real window: a state object over a fresh
// store, a fake clock, an overlay host and a root navigator, in a time zone
// with daylight saving (New York moves its clocks on 10.03.24 at 02:00).

#include "components/navigator.h"
#include "components/overlay_host.h"
#include "records/organization.h"
#include "state/app_state_model.h"
#include "services/cloud/cloud_key_values.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "support/run_task.h"
#include "support/store_and_state.h"
#include "utils/clock.h"

#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

namespace zelmora::ui::testing {

// A hall of the floor plan as the bars read it.
inline std::shared_ptr<sales::GuestHall> floorPlanHall(const QString& id, const QString& name,
                                                       const QString& organization) {
  auto hall = std::make_shared<sales::GuestHall>();
  hall->id = id;
  hall->name = name;
  hall->organizationId = organization;
  return hall;
}

class BarsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    _savedTz = qgetenv("TZ");
    qputenv("TZ", "America/New_York");
    ::tzset();
    ASSERT_TRUE(dir.isValid());
    at(DateTime::local(2024, 3, 10, 0, 30));
    setClock(&clock);
    store = zelmora::testing::openStoreForState(dir.path());
    state = zelmora::testing::makeStateInstance();
  }

  void TearDown() override {
    window.reset();
    zelmora::testing::pumpEvents();
    zelmora::testing::closeStateAndStore(state, store);
    setClock(nullptr);
    if (_savedTz.isNull()) {
      qunsetenv("TZ");
    } else {
      qputenv("TZ", _savedTz);
    }
    ::tzset();
  }

  void at(const DateTime& local) { clock.setNowUs(local.microsecondsSinceEpoch()); }

  void setOrganizations(const QStringList& names) {
    OrganizationList list;
    for (int i = 0; i < names.size(); ++i) {
      auto o = std::make_shared<sales::Organization>();
      o->id = QStringLiteral("org%1").arg(i);
      o->spotName = names[i];
      list.push_back(o);
    }
    state->setOrganizations(std::move(list));
  }

  // A window `size` big whose page holds `top` at its top and `bottom` at its bottom edge.
  QWidget* showPage(QSize size, QWidget* top, QWidget* bottom) {
    window = std::make_unique<QWidget>();
    window->resize(size);
    host = new OverlayHost(window.get());
    nav = new Navigator(host);
    Navigator::setRootNavigator(nav);
    page = new QWidget;
    page->setObjectName(QStringLiteral("listPage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (top) column->addWidget(top);
    column->addStretch(1);
    if (bottom) column->addWidget(bottom);
    nav->setRoot(page);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    settle();
    return page;
  }

  // Runs the rebuilds, frames and slides that are due.
  void settle() {
    for (int i = 0; i < 4; ++i) {
      zelmora::testing::pumpEvents();
      clock.advanceMs(0);
    }
    clock.advanceMs(400);
    // Store writes finish off the UI thread.
    zelmora::testing::pumpEvents(std::chrono::milliseconds(20));
    clock.advanceMs(0);
    zelmora::testing::pumpEvents();
  }

  void tap(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    settle();
  }

  QTemporaryDir dir;
  FakeClock clock;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<AppStateModel> state;
  std::unique_ptr<QWidget> window;
  OverlayHost* host = nullptr;
  Navigator* nav = nullptr;
  QWidget* page = nullptr;

 private:
  QByteArray _savedTz;
};

}  // namespace zelmora::ui::testing
