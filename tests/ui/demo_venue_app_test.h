#pragma once
// The whole terminal against the stand-in cloud's demo venue: its endpoints
// installed, the terminal's session stored, a staff member signed in by PIN
// and a home tab tapped. DemoVenueAppTest runs on the real time (today's demo
// reservations are made for the real day); DemoSessionTest keeps the
// fixture's fixed day.

#include "ui/app_fixture.h"

#include "cloud/demo_venue.h"
#include "components/round_number_box_widget.h"
#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/reservation.h"
#include "screens/home/home_tab_bar.h"
#include "screens/login/login_terminal_page.h"
#include "screens/orders/spot_orders_page.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zelmora::ui::testing {

using CheckPtr = std::shared_ptr<sales::Check>;

class DemoSessionTest : public AppTest {
 protected:
  // Cases that date their checks minutes before the clock read a journal of one day: near midnight
  // the checks would fall on the day before, so their clock starts at noon of that day then. Only
  // for them: the relay box's reservations are dated by the real time.
  QDateTime awayFromMidnight(QDateTime now) const {
    if (!clockAwayFromMidnight) return now;
    const int hour = now.time().hour();
    if (hour >= 2 && hour < 22) return now;
    return QDateTime(now.date(), QTime(12, 0));
  }
  using Shown = PlatformTabScaffold::Shown;

  void SetUp() override {
    AppTest::SetUp();
    // Before the endpoints: the demo rows are dated from the clock.
    if (realClock) clock.setNowUs(awayFromMidnight(QDateTime::currentDateTime()).toMSecsSinceEpoch() * 1000);
    standin::installRegisteredEndpoints(mobile, publicApi);
  }
  void TearDown() override {
    closeApp();
    AppTest::TearDown();
  }
  // Sync passes and sign-outs started by the app run on after its window
  // goes: let them end before the state object and the store go.
  void closeApp() {
    window.reset();
    tickSteps([] { return false; }, 20);
    waitWhileTicking([&] { return !state->syncTickRunning() && !state->uploadRunning() && state->runningJobCount() == 0; });
  }

  Shown shown() { return app->home() ? app->home()->shown() : Shown::Loading; }

  // The session sign-in leaves: the terminal's identity and its PIN list.
  void storeTerminalSession() {
    namespace demo = standin::demo;
    put("terminalToken", demo::terminalToken);
    put("cloudPrefix", demo::cloudPrefix);
    put("terminalId", demo::terminalId);
    put("terminalOrganization", demo::organizationId);
    Json staff = Json::array();
    for (const Json& row : demo::rows("staffMembers")) staff.push_back(row);
    zelmora::testing::runVoidTask(state->setStaffDataForTerminal(staff));
  }

  // Starts the terminal in a window of `size` and signs in with `pin`.
  void signInAt(const char* pin, QSize size = {1280, 800}) {
    storeTerminalSession();
    ASSERT_NO_FATAL_FAILURE(startApp(size));
    ASSERT_TRUE(waitFor([&] { return shown() == Shown::Pin; }));
    ASSERT_NO_FATAL_FAILURE(tapPin(pin));
    advance(400);
    ASSERT_TRUE(waitFor([&] { return shown() == Shown::Tabs; }));
  }

  void tapPin(const char* pin) {
    auto* pinPage = page<LoginTerminalPage>();
    ASSERT_NE(pinPage, nullptr);
    for (const char* c = pin; *c; ++c) click(pinPage->digitKey(*c - '0'));
    // The hashes are compared off the UI thread: the PIN's outcome shows once they are.
    ASSERT_TRUE(waitFor([&] {
      auto* shownPage = page<LoginTerminalPage>();
      return !shownPage || !shownPage->isLoading() || shownPage->isSuccess();
    })) << "the PIN check did not end";
  }

  // Taps the home tab labelled `label`; false, with the labels there as failures, when it is not shown.
  bool tapTab(const QString& label) {
    if (!app || !app->home()) {
      ADD_FAILURE() << "no home page to tap " << label.toStdString() << " on";
      return false;
    }
    HomeTabBar* bar = app->home()->tabBar();
    for (int i = 0; i < int(bar->items().size()); ++i) {
      if (bar->items()[i].label != label) continue;
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->itemRect(i).center());
      zelmora::testing::pumpEvents();
      return true;
    }
    for (const auto& item : bar->items()) ADD_FAILURE() << "tab " << item.label.toStdString();
    return false;
  }
  // A tab that comes after the references load: waits for it (the clock
  // moving), taps it and answers its page of type T. The first full pass
  // takes some 15 s of the clock's time under the sanitizers; the bounds are
  // generous.
  template <typename T>
  T* openLateTab(const QString& label) {
    if (!app || !app->home()) {
      ADD_FAILURE() << "no home page to open " << label.toStdString() << " on";
      return nullptr;
    }
    waitWhileTicking([&] {
      if (!app->home()) return false;
      const auto& items = app->home()->tabBar()->items();
      return std::any_of(items.begin(), items.end(), [&](const HomeTabItem& item) { return item.label == label; });
    }, 1200);
    if (!tapTab(label)) return nullptr;
    waitWhileTicking([&] { return app->home() && qobject_cast<T*>(app->home()->currentTabPage()) != nullptr; }, 300);
    return app->home() ? qobject_cast<T*>(app->home()->currentTabPage()) : nullptr;
  }

  // Taps the till tab; answers its page once shown.
  SpotOrdersPage* openTill() {
    if (!tapTab(QStringLiteral("Касса"))) return nullptr;
    waitFor([&] { return app->home() && qobject_cast<SpotOrdersPage*>(app->home()->currentTabPage()) != nullptr; },
            std::chrono::seconds(5));
    return app->home() ? qobject_cast<SpotOrdersPage*>(app->home()->currentTabPage()) : nullptr;
  }

  // A check of the demo organization with these names and id.
  static CheckPtr demoCheck(const QString& technicalName, const QString& humanName, const QString& id) {
    auto c = std::make_shared<sales::Check>();
    c->checkHumanName = humanName;
    c->checkTechnicalName = technicalName;
    c->id = id;
    c->cloudPrefix = QString::fromLatin1(standin::demo::cloudPrefix);
    c->organizationId = QString::fromLatin1(standin::demo::organizationId);
    return c;
  }
  // The same numbered: `<kind>-NNNN`, number `number`, a 24-digit hexadecimal id.
  static CheckPtr numberedDemoCheck(const char* kind, int number) {
    return demoCheck(QStringLiteral("%1-%2").arg(QLatin1String(kind)).arg(number, 4, 10, QChar(u'0')), QString::number(number),
                     QStringLiteral("%1").arg(number, 24, 16, QChar(u'0')));
  }
  // Fiscal group 1 of the demo venue's first unit.
  static std::shared_ptr<sales::FiscalGroup> firstUnitGroup() {
    auto g = std::make_shared<sales::FiscalGroup>();
    g->fiscalGroupNumber = sales::Number(qint64(1));
    g->businessUnitId = QString::fromLatin1(standin::demo::businessUnitId1);
    g->businessUnitInn = QStringLiteral("7701234567");
    return g;
  }

  // The demo venue's reservation of that id, or none.
  static std::shared_ptr<sales::Reservation> demoReservation(const char* id) {
    for (const Json& row : standin::demo::rows("reservations"))
      if (row.value("_id", std::string()) == id) return sales::Reservation::fromJson(row, QString::fromLatin1(id));
    return nullptr;
  }

  bool realClock = false;
  bool clockAwayFromMidnight = false;
};

class DemoVenueAppTest : public DemoSessionTest {
 protected:
  DemoVenueAppTest() { realClock = true; }
};

}  // namespace zelmora::ui::testing
