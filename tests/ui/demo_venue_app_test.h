#pragma once
// The whole terminal against the stand-in cloud's demo venue: its endpoints
// installed, the clock at the real time (today's demo reservations are made
// for the real day), the terminal's session stored, a staff member signed in
// by PIN and the till tab tapped.

#include "ui/app_fixture.h"

#include "cloud/demo_venue.h"
#include "components/round_number_box_widget.h"
#include "screens/home/home_tab_bar.h"
#include "screens/login/login_terminal_page.h"
#include "screens/orders/spot_orders_page.h"

#include <nlohmann/json.hpp>

namespace zelmora::ui::testing {

class DemoVenueAppTest : public AppTest {
 protected:
  using Shown = PlatformTabScaffold::Shown;

  void SetUp() override {
    AppTest::SetUp();
    clock.setNowUs(QDateTime::currentMSecsSinceEpoch() * 1000);
    standin::installRegisteredEndpoints(mobile, publicApi);
  }
  void TearDown() override {
    window.reset();
    waitWhileTicking([&] { return false; }, 20);
    waitWhileTicking([&] { return !state->syncTickRunning() && !state->uploadRunning() && state->runningJobCount() == 0; });
    AppTest::TearDown();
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
    startApp(size);
    ASSERT_TRUE(waitFor([&] { return shown() == Shown::Pin; }));
    auto* pinPage = page<LoginTerminalPage>();
    ASSERT_NE(pinPage, nullptr);
    for (const char* c = pin; *c; ++c) click(pinPage->digitKey(*c - '0'));
    advance(400);
    ASSERT_TRUE(waitFor([&] { return shown() == Shown::Tabs; }));
  }

  // Taps the till tab; answers its page once shown.
  SpotOrdersPage* openTill() {
    HomeTabBar* bar = app->home()->tabBar();
    for (int i = 0; i < int(bar->items().size()); ++i) {
      if (bar->items()[i].label != QStringLiteral("Касса")) continue;
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->itemRect(i).center());
      zelmora::testing::pumpEvents();
      waitFor([&] { return qobject_cast<SpotOrdersPage*>(app->home()->currentTabPage()) != nullptr; },
              std::chrono::seconds(5));
      return qobject_cast<SpotOrdersPage*>(app->home()->currentTabPage());
    }
    for (const auto& item : bar->items()) ADD_FAILURE() << "tab " << item.label.toStdString();
    return nullptr;
  }
};

}  // namespace zelmora::ui::testing
