// The floor plan on the till tab of the whole terminal: a second tap on the
// till leaves the table, and the bar outside every hall shows its check.

#include "ui/demo_venue_app_test.h"

#include "cloud/demo_venue.h"
#include "components/round_number_box_widget.h"
#include "records/check.h"
#include "records/guest_table.h"
#include "screens/home/home_tab_bar.h"
#include "screens/login/login_terminal_page.h"
#include "screens/orders/guest_table_widget.h"
#include "screens/orders/spot_orders_page.h"
#include "screens/orders/table_mode_view.h"

#include <nlohmann/json.hpp>

namespace zelmora::ui::testing {
namespace {

namespace demo = standin::demo;

class TillTabFloorPlan : public DemoVenueAppTest {};

TEST_F(TillTabFloorPlan, ASecondTapOnTheTillLeavesTheTableAndTheBarShowsItsCheck) {
  ASSERT_NO_FATAL_FAILURE(signInAt(demo::manager.pin));
  SpotOrdersPage* till = openTill();
  ASSERT_NE(till, nullptr);
  ASSERT_TRUE(waitWhileTicking([&] { return till->showsTableMode() && till->tableMode()->tile(QStringLiteral("demo-table-bar")); }));

  // A check at the bar, which belongs to no hall, names its table and no hall.
  Json check = {{"checkHumanName", "21"}, {"checkTechnicalName", "demo-check-bar"}, {"cloudPrefix", demo::cloudPrefix},
                {"organizationId", demo::organizationId}, {"terminalId", demo::terminalId}, {"tableName", "Бар"},
                {"openedBy", demo::waiter.name}, {"openedById", demo::waiter.id}, {"productsOrdered", Json::array()}};
  state->addToTerminalLocalChecks(sales::Check::fromJson(check, std::nullopt));
  state->startTablesReload();
  ASSERT_TRUE(waitWhileTicking([&] {
    GuestTableWidget* bar = till->tableMode()->tile(QStringLiteral("demo-table-bar"));
    return bar && bar->facts().hasOpenCheck;
  }));
  EXPECT_EQ(state->getTableById(QStringLiteral("demo-table-bar"))->openCheckTechnicalName, "demo-check-bar");

  // A free table opens the order screen with it current.
  GuestTableWidget* two = till->tableMode()->tile(QStringLiteral("demo-table-2"));
  ASSERT_NE(two, nullptr);
  QTest::mouseClick(two, Qt::LeftButton, {}, two->tableRect().center().toPoint());
  zelmora::testing::pumpEvents();
  ASSERT_TRUE(state->getCurrentTable());
  EXPECT_EQ(state->getCurrentTable()->id, "demo-table-2");
  ASSERT_TRUE(waitFor([&] { return !till->showsTableMode(); }));

  // The till once more: no table, no check, the plan again.
  ASSERT_EQ(openTill(), till);
  EXPECT_FALSE(state->getCurrentTable());
  EXPECT_FALSE(state->getCurrentCheck());
  EXPECT_TRUE(waitFor([&] { return till->showsTableMode(); }));
}

}  // namespace
}  // namespace zelmora::ui::testing
