// The online-orders page over a state object without a cloud: on a terminal
// signed in by PIN the grid waits (progress indicator) until the staff member,
// the organizations, the cooking places and the PIN staff list are all there;
// a notice that changes nothing the page shows does not rebuild it.

#include "components/loading_widget.h"
#include "records/cooking_place.h"
#include "records/organization.h"
#include "records/staff_member.h"
#include "screens/online_orders/online_orders_page.h"
#include "screens/online_orders/orders_grid.h"
#include "support/app_state_fixture.h"

#include <QLabel>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace zelmora::testing {
namespace {

class OnlineOrdersPageTest : public AppStateFixture {
 protected:
  void TearDown() override {
    window.reset();
    AppStateFixture::TearDown();
  }
  ui::OnlineOrdersPage* showPage() {
    window = std::make_unique<QWidget>();
    window->resize(1280, 800);
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new ui::OnlineOrdersPage(*state, nullptr, window.get());
    column->addWidget(page);
    window->show();
    pumpEvents();
    return page;
  }
  std::unique_ptr<QWidget> window;
};

TEST_F(OnlineOrdersPageTest, GridWaitsForWhatThePinTerminalNeeds) {
  ui::OnlineOrdersPage* page = showPage();
  auto waiting = [&] {
    pumpEvents();
    return page->loading() != nullptr && page->grid() == nullptr;
  };
  EXPECT_TRUE(waiting()) << "nobody signed in";
  auto staff = std::make_shared<sales::StaffMember>();
  staff->id = QStringLiteral("staff-1");
  staff->name = QStringLiteral("Анна");
  state->setAuthenticatedStaffMember(staff);
  EXPECT_TRUE(waiting()) << "no organizations, cooking places or PIN list yet";
  EXPECT_EQ(page->loading()->spinnerSize(), 36);

  auto org = std::make_shared<sales::Organization>();
  org->id = QStringLiteral("org1");
  state->setOrganizations({org});
  state->notify();
  EXPECT_TRUE(waiting());
  runVoidTask(state->setStaffDataForTerminal(Json::array({Json{{"_id", "staff-1"}, {"name", "Анна"}}})));
  state->notify();
  EXPECT_TRUE(waiting()) << "a cloud without a cooking place keeps the indicator";

  auto kitchen = std::make_shared<sales::CookingPlace>();
  kitchen->id = QStringLiteral("cp1");
  state->setCookingPlaces({kitchen});
  state->notify();
  EXPECT_FALSE(waiting());
  ASSERT_NE(page->grid(), nullptr);
  EXPECT_TRUE(page->grid()->emptyText()->isVisible());

  const int builds = page->pageBuildCount();
  state->notify();
  pumpEvents();
  EXPECT_EQ(page->pageBuildCount(), builds) << "nothing the page shows changed";
  state->ordersTomorrowCount = 3;
  state->notify();
  pumpEvents();
  EXPECT_EQ(page->pageBuildCount(), builds + 1);
  ASSERT_NE(page->periodBadge(1), nullptr);
  EXPECT_EQ(page->periodBadge(1)->text(), "3");
  EXPECT_EQ(page->menuBottom(), nullptr) << "a terminal of one organization: no organization button";
}

}  // namespace
}  // namespace zelmora::testing
