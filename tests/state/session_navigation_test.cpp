/*
 * Checks which navigation tabs the session offers, and how staff rights, organizations, counters
 * and the selected index shape them. setNavigationItems builds the complete list from the tokens,
 * the signed-in staff member, the loaded organizations and the counters, and
 * getNavigationItemsFiltered returns the enabled part. The tests therefore change the inputs
 * first, rebuild, and only then compare. A terminal session and a staff session differ in which
 * token is stored, and the same rights open different tabs in each.
 */
#include "support/app_state_fixture.h"

#include "state/session/app_state_model_session.h"
#include "records/cloud_information.h"
#include "records/organization.h"
#include "records/staff_member.h"

#include <nlohmann/json.hpp>

namespace zelmora::testing {
namespace {

// `access` becomes the member's accessModules, and an empty object means no rights. `kassaAdmin`
// fills a separate field of the record, not the access key with the same name.
std::shared_ptr<sales::StaffMember> member(const char* id, Json access, std::optional<bool> kassaAdmin = {}) {
  auto m = std::make_shared<sales::StaffMember>();
  m->id = QString::fromLatin1(id);
  m->name = QStringLiteral("Анна");
  m->roleId = QStringLiteral("r1");
  m->cloudPrefix = QStringLiteral("demo");
  m->kassaAdmin = kassaAdmin;
  m->accessModules = std::make_shared<Json>(std::move(access));
  return m;
}

// Both options may be nullopt, which leaves the field unset instead of storing false.
std::shared_ptr<sales::Organization> organization(const char* id, std::optional<bool> timing,
                                                  std::optional<bool> reservations) {
  auto o = std::make_shared<sales::Organization>();
  o->id = QString::fromLatin1(id);
  o->cloudPrefix = QStringLiteral("demo");
  o->spotName = QStringLiteral("Кафе");
  o->timingControl = timing;
  o->reservationsEnabled = reservations;
  return o;
}

class SessionNavigationTest : public AppStateFixture {
 protected:
  // The token decides the kind of session. Its text doesn't matter to these tests, which never
  // verify it.
  void terminalSession() { runVoidTask(state->saveTerminalTokenToStorage(QStringLiteral("abc"))); }
  void staffSession() { runVoidTask(state->setStaffToken(QStringLiteral("staff-token"))); }

  // Rebuilds before reading, so the names reflect the current inputs. The rebuild can also move
  // currentTabIndex, and some tests call this for that effect and ignore the names.
  QStringList enabledNames() {
    state->setNavigationItems();
    QStringList names;
    for (const NavigationItem& item : state->getNavigationItemsFiltered()) names.append(item.name);
    return names;
  }
};

TEST_F(SessionNavigationTest, RightsHoldOnlyForTheFlagTrue) {
  struct Case {
    Json value;
    bool grants;
  };
  // Only the JSON boolean true grants a right. The text "true", the number 1 and null simply read
  // as no right and do not throw.
  const Case cases[] = {{true, true}, {false, false}, {"true", false}, {1, false}, {nullptr, false}};
  EXPECT_FALSE(state->staffHasAccessToKassa());  // nobody signed in
  for (const Case& c : cases) {
    state->setAuthenticatedStaffMember(member("s1", Json{{"kassa", c.value}}));
    EXPECT_EQ(state->staffHasAccessToKassa(), c.grants) << jsonText(c.value);
  }
  // A missing key must read as no right as well, not only a key with a wrong value.
  state->setAuthenticatedStaffMember(member("s1", Json::object()));
  EXPECT_FALSE(state->staffHasAccessToKassa());
}

TEST_F(SessionNavigationTest, EveryRightReadsItsOwnAccessKey) {
  struct Case {
    const char* key;
    bool (AppStateSession::*right)() const;
  };
  // The access keys don't always follow the method names: "checksRemoval" belongs to
  // staffHasAccessToCheckRemoval and "mainOrdersActions" to staffHasAccessToOrdersActions. A new
  // right needs a row here.
  const Case cases[] = {
      {"courier", &AppStateSession::staffIsCourier},
      {"orders", &AppStateSession::staffHasAccessToOnlineOrders},
      {"finance", &AppStateSession::staffHasAccessToFinance},
      {"shiftFinance", &AppStateSession::staffHasAccessToShiftFinance},
      {"kassa", &AppStateSession::staffHasAccessToKassa},
      {"checks", &AppStateSession::staffHasAccessToChecks},
      {"timingControl", &AppStateSession::staffHasAccessToTimingControl},
      {"kassaAdmin", &AppStateSession::staffHasAccessToKassaAdmin},
      {"kassaDangerous", &AppStateSession::staffHasAccessToKassaDangerous},
      {"checksRemoval", &AppStateSession::staffHasAccessToCheckRemoval},
      {"mainOrdersActions", &AppStateSession::staffHasAccessToOrdersActions},
      {"courierActions", &AppStateSession::staffHasAccessToCourierActions},
      {"courierAssign", &AppStateSession::staffHasAccessToCourierAssign},
      {"courierSelfAssign", &AppStateSession::staffHasAccessToCourierSelfAssign},
      {"devicesDisable", &AppStateSession::staffHasAccessToDisableDevices},
      {"devices", &AppStateSession::staffHasAccessToDevices},
      {"cloudExit", &AppStateSession::staffHasAccessToCloudExit},
      {"egais", &AppStateSession::staffHasAccessToEgais},
      {"writeoffs", &AppStateSession::staffHasAccessToWriteoffs},
      {"leftovers", &AppStateSession::staffHasAccessToLeftovers},
      {"shipments", &AppStateSession::staffHasAccessToShipments},
      {"realizations", &AppStateSession::staffHasAccessToRealizations},
      {"transfers", &AppStateSession::staffHasAccessToTransfers},
      {"production", &AppStateSession::staffHasAccessToProduction},
      {"checklists", &AppStateSession::staffHasAccessToChecklists},
      {"schedule", &AppStateSession::staffHasAccessToSchedule},
      {"menuRegistration", &AppStateSession::staffHasAccessToMenuRegistration},
      {"shipmentsFinance", &AppStateSession::staffHasAccessToShipmentsFinance},
      {"transfersFinance", &AppStateSession::staffHasAccessToTransfersFinance},
      {"productionFinance", &AppStateSession::staffHasAccessToProductionFinance},
      {"realizationsFinance", &AppStateSession::staffHasAccessToRealizationsFinance},
      {"writeoffsRetailPrices", &AppStateSession::staffUsesRetailPricesInWriteoffs},
  };
  const AppStateSession& session = *state;
  for (const Case& c : cases) {
    // Exactly one right is granted at a time, and then all the getters in the table are asked.
    state->setAuthenticatedStaffMember(member("s1", Json{{c.key, true}}));
    for (const Case& other : cases) {
      // Comparing addresses is true only when both loops stand on the same row. So the granted
      // right must hold and no other may follow from it: "kassaAdmin", for example, does not imply
      // "kassa".
      EXPECT_EQ((session.*other.right)(), &other == &c) << "granted " << c.key << ", asked " << other.key;
    }
  }
}

TEST_F(SessionNavigationTest, AllChecksIsTheRecordsOwnKassaAdminFlag) {
  // Two separate sources share the name kassaAdmin. The access key must not open all checks, and
  // the record's own field must not grant the kassaAdmin right.
  state->setAuthenticatedStaffMember(member("s1", Json{{"kassaAdmin", true}}));
  EXPECT_FALSE(state->staffHasAccessToAllChecks());
  state->setAuthenticatedStaffMember(member("s1", Json::object(), true));
  EXPECT_TRUE(state->staffHasAccessToAllChecks());
  EXPECT_FALSE(state->staffHasAccessToKassaAdmin());
}

TEST_F(SessionNavigationTest, NineEntriesInOrderWithTheirIcons) {
  terminalSession();
  state->setNavigationItems();
  const auto& items = state->navigationItems();
  // Stops here if the count is wrong, because the loop below indexes nine entries.
  ASSERT_EQ(items.size(), 9u);
  // The full list has a fixed order whatever is enabled. Other tests rely on it when they pick
  // entries 0, 2 and 3 by index.
  const QStringList names = {"Заказы", "Продажи", "Раздача", "Брони",   "Касса",
                             "Чеки",   "Финансы", "Наличие", "Доставки"};
  // GraphInCircle stands for both "Продажи" and "Доставки", so an icon alone doesn't identify a
  // tab.
  const NavigationIcon icons[] = {NavigationIcon::PhoneUpright,        NavigationIcon::GraphInCircle,
                                  NavigationIcon::RoomServiceOutlined, NavigationIcon::Calendar,
                                  NavigationIcon::PointOfSaleOutlined, NavigationIcon::Document,
                                  NavigationIcon::RoubleCoinInCircle,  NavigationIcon::Box,
                                  NavigationIcon::GraphInCircle};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(items[std::size_t(i)].name, names[i]);
    EXPECT_EQ(items[std::size_t(i)].iconData, icons[i]) << i;
  }
}

TEST_F(SessionNavigationTest, EnabledTabsBySessionAndRights) {
  struct Case {
    const char* label;
    bool terminal;
    bool staffToken;
    // Null and an empty object are different inputs: the first means nobody is signed in, the
    // second a member without rights.
    Json access;  // null: no staff member signed in
    QStringList enabled;
  };
  const Json everything = {{"orders", true}, {"finance", true}, {"shiftFinance", true},
                           {"kassa", true},  {"checks", true},  {"timingControl", true}};
  // A terminal shows "Заказы" and "Чеки" without any right and adds "Касса" for the kassa right;
  // the finance and timing rights open nothing there. A staff session needs a right for each of
  // its tabs except "Наличие", never shows "Касса", and opens "Раздача" only with checks and
  // timingControl together. For a courier "Доставки" takes the place of "Наличие".
  const Case cases[] = {
      {"signed out", false, false, nullptr, {"Наличие"}},
      {"terminal, no staff member", true, false, nullptr, {"Заказы", "Чеки", "Наличие"}},
      {"terminal, cashier",
       true,
       false,
       Json{{"kassa", true}, {"orders", true}},
       {"Заказы", "Касса", "Чеки", "Наличие"}},
      {"terminal, every right", true, false, everything, {"Заказы", "Касса", "Чеки", "Наличие"}},
      {"terminal, courier", true, false, Json{{"courier", true}, {"orders", true}}, {"Заказы", "Чеки", "Доставки"}},
      {"staff, no rights", false, true, Json::object(), {"Наличие"}},
      {"staff, every right", false, true, everything, {"Заказы", "Продажи", "Раздача", "Чеки", "Финансы", "Наличие"}},
      {"staff, checks without timing", false, true, Json{{"checks", true}}, {"Чеки", "Наличие"}},
      {"staff, timing without checks", false, true, Json{{"timingControl", true}}, {"Наличие"}},
      {"staff, kassa", false, true, Json{{"kassa", true}}, {"Наличие"}},
      {"staff courier",
       false,
       true,
       Json{{"courier", true}, {"orders", true}, {"checks", true}},
       {"Заказы", "Чеки", "Доставки"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Both tokens are written for each row, with nullopt clearing what the row before left.
    // Otherwise a staff row would still count as a terminal session.
    runVoidTask(state->saveTerminalTokenToStorage(c.terminal ? std::optional(QStringLiteral("abc")) : std::nullopt));
    runVoidTask(state->setStaffToken(c.staffToken ? std::optional(QStringLiteral("st")) : std::nullopt));
    state->setAuthenticatedStaffMember(c.access.is_null() ? nullptr : member("s1", c.access));
    EXPECT_EQ(enabledNames(), c.enabled);
  }
}

TEST_F(SessionNavigationTest, Badges) {
  terminalSession();
  state->setNavigationItems();
  for (const NavigationItem& item : state->navigationItems()) EXPECT_EQ(item.badgeCount, 0) << item.name.toStdString();
  // This is a yes/no flag and not a count, so it adds 1 to the "Заказы" badge however many orders
  // there are.
  state->newOrdersTomorrow = true;
  state->overdueKitchenLineCount = 3;
  state->reservationsBadgeCount = 2;
  state->reservationsBadgeUrgent = true;
  // The counters were set directly on the session, and the badges take them over in this rebuild.
  state->setNavigationItems();
  // The badges are read from the full list: 0 is "Заказы", 2 is "Раздача" and 3 is "Брони". The
  // last two are not enabled for a terminal without a staff member, but their entries carry the
  // numbers all the same.
  const auto& items = state->navigationItems();
  EXPECT_EQ(items[0].badgeCount, 1);
  EXPECT_EQ(items[2].badgeCount, 3);
  EXPECT_EQ(items[2].badgeValue, 3);
  EXPECT_EQ(items[3].badgeCount, 2);
  EXPECT_EQ(items[3].badgeValue, 2);
  EXPECT_TRUE(items[3].badgeIsUrgent);
  // The badge has to go back to zero with its counter and not keep the 3 from the earlier build.
  state->overdueKitchenLineCount = 0;
  state->setNavigationItems();
  EXPECT_EQ(state->navigationItems()[2].badgeCount, 0);
}

TEST_F(SessionNavigationTest, SelectionFollowsTheSelectedTabByName) {
  staffSession();
  const Json all = {{"checks", true}, {"timingControl", true}, {"orders", true}};
  state->setAuthenticatedStaffMember(member("s1", all));
  EXPECT_EQ(enabledNames(), (QStringList{"Заказы", "Раздача", "Чеки", "Наличие"}));
  // The index counts enabled tabs, not the full list, so 2 is "Чеки" here although it is entry 5
  // of the nine.
  state->setCurrentTabIndex(2);  // "Чеки"
  // Losing timingControl removes "Раздача", which stood before the selected tab. The rebuild finds
  // "Чеки" again by name and moves the index from 2 to 1; keeping 2 would have jumped to
  // "Наличие".
  state->setAuthenticatedStaffMember(member("s1", Json{{"checks", true}, {"orders", true}}));
  EXPECT_EQ(enabledNames(), (QStringList{"Заказы", "Чеки", "Наличие"}));
  EXPECT_EQ(state->currentTabIndex(), 1);
  state->setAuthenticatedStaffMember(member("s1", Json{{"orders", true}}));
  EXPECT_EQ(enabledNames(), (QStringList{"Заказы", "Наличие"}));
  EXPECT_EQ(state->currentTabIndex(), 0);  // the selected tab itself is gone
}

TEST_F(SessionNavigationTest, AfterAResetTheFirstRebuildKeepsIndexZero) {
  staffSession();
  state->setAuthenticatedStaffMember(member("s1", Json{{"orders", true}, {"checks", true}}));
  enabledNames();
  state->setCurrentTabIndex(5);  // outside the list: nothing is remembered
  enabledNames();
  // Only three tabs are enabled, but the rebuild doesn't pull the index back into range, so code
  // using it can't assume that it points at a tab.
  EXPECT_EQ(state->currentTabIndex(), 5);
  // The reset empties the list and the index together.
  state->resetNavigationItems();
  EXPECT_TRUE(state->navigationItems().empty());
  EXPECT_EQ(state->currentTabIndex(), 0);
  enabledNames();
  // The rebuild after a reset has no earlier tab to follow, so the index stays at the first one.
  EXPECT_EQ(state->currentTabIndex(), 0);
}

TEST_F(SessionNavigationTest, FirstStaffMemberAfterNoneResetsTheTabs) {
  terminalSession();
  enabledNames();
  state->setCurrentTabIndex(2);
  // Going from nobody to a member drops the list and the selection at once, since the old tabs
  // were built without that member's rights. The list stays empty until the next rebuild.
  state->setAuthenticatedStaffMember(member("s1", Json::object()));
  EXPECT_TRUE(state->navigationItems().empty());
  EXPECT_EQ(state->currentTabIndex(), 0);
  enabledNames();
  state->setCurrentTabIndex(1);
  state->setAuthenticatedStaffMember(member("s2", Json::object()));  // not after none: kept
  // Replacing one member with another leaves the index and the list as they were until someone
  // rebuilds.
  EXPECT_EQ(state->currentTabIndex(), 1);
  EXPECT_FALSE(state->navigationItems().empty());
}

TEST_F(SessionNavigationTest, WarehouseNotificationsRebuildAndNotifyOnlyOnAChange) {
  terminalSession();
  int notices = 0;
  auto sub = ui::listen(*state, [&] { ++notices; });
  CloudInformation info;
  // An info object without any amounts matches the zero counters the session starts with. So there
  // is no notice, and the tab list is not even built.
  state->setWarehouseNotificationsFromCloudInfo(info);
  EXPECT_EQ(notices, 0);
  EXPECT_TRUE(state->navigationItems().empty());
  info.transfersNotificationsAmount = 4;
  info.reservationsNotificationsAmount = 2;
  info.hasReservationsWithoutCheckToday = true;
  state->setWarehouseNotificationsFromCloudInfo(info);
  // Three values changed in this call, but listeners get a single notice for all of them.
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(state->transfersNotificationCount, 4);
  // The amount for realizations was not given and reads as 0.
  EXPECT_EQ(state->realizationsNotificationCount, 0);
  EXPECT_EQ(state->reservationsBadgeCount, 2);
  EXPECT_TRUE(state->reservationsBadgeUrgent);
  // The list was empty until now and the test never calls setNavigationItems, so the setter did
  // the rebuild itself. Entry 3 already carries the new reservations count.
  ASSERT_EQ(state->navigationItems().size(), 9u);
  EXPECT_EQ(state->navigationItems()[3].badgeCount, 2);
  // The same values again change nothing, so the notice count stays at 1.
  state->setWarehouseNotificationsFromCloudInfo(info);
  EXPECT_EQ(notices, 1);
}

TEST_F(SessionNavigationTest, TheTerminalsOrganizationOpensTheServingAndReservationsTabs) {
  struct Case {
    const char* label;
    bool terminal;
    const char* terminalOrganization;
    std::optional<bool> timing, reservations;  // of organization "o1"
    Json access;                               // null: no staff member
    QStringList enabled;
  };
  // On a terminal the organization is looked up by the terminal's own id. Timing control there
  // opens "Раздача" even with nobody signed in, while "Брони" also needs the orders right and is
  // refused to a courier. In a staff session any loaded organization with reservations will do, so
  // "o2" still shows "Брони", and timing control opens nothing without the staff rights.
  const Case cases[] = {
      {"timing control on", true, "o1", true, std::nullopt, nullptr, {"Заказы", "Раздача", "Чеки", "Наличие"}},
      {"timing control off", true, "o1", false, std::nullopt, nullptr, {"Заказы", "Чеки", "Наличие"}},
      {"organization not loaded", true, "o2", true, true, Json{{"orders", true}}, {"Заказы", "Чеки", "Наличие"}},
      {"reservations need the orders right", true, "o1", std::nullopt, true, nullptr, {"Заказы", "Чеки", "Наличие"}},
      {"reservations with orders",
       true,
       "o1",
       std::nullopt,
       true,
       Json{{"orders", true}},
       {"Заказы", "Брони", "Чеки", "Наличие"}},
      {"a courier never gets reservations",
       true,
       "o1",
       std::nullopt,
       true,
       Json{{"orders", true}, {"courier", true}},
       {"Заказы", "Чеки", "Доставки"}},
      {"staff session: any organization with reservations",
       false,
       "o2",
       std::nullopt,
       true,
       Json{{"orders", true}},
       {"Заказы", "Брони", "Наличие"}},
      {"staff session: timing needs the rights",
       false,
       "o1",
       true,
       std::nullopt,
       Json{{"orders", true}},
       {"Заказы", "Наличие"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    runVoidTask(state->saveTerminalTokenToStorage(c.terminal ? std::optional(QStringLiteral("abc")) : std::nullopt));
    // The opposite of the line above, so exactly one of the two tokens is stored in each row.
    runVoidTask(state->setStaffToken(c.terminal ? std::nullopt : std::optional(QStringLiteral("st"))));
    runVoidTask(state->setTerminalOrganization(QString::fromLatin1(c.terminalOrganization)));
    // Only "o1" is ever loaded. A terminal set to "o2" therefore finds no organization and gets
    // neither tab, even with both options on.
    state->setOrganizations({organization("o1", c.timing, c.reservations)});
    state->setAuthenticatedStaffMember(c.access.is_null() ? nullptr : member("s1", c.access));
    EXPECT_EQ(enabledNames(), c.enabled);
  }
}

TEST_F(SessionNavigationTest, RetailPricesInWriteoffsPreferTheCloudStaffList) {
  state->setAuthenticatedStaffMember(member("s1", Json{{"writeoffsRetailPrices", true}}));
  // No staff list is loaded yet, so the answer comes from the signed-in record.
  EXPECT_TRUE(state->staffUsesRetailPricesInWriteoffs());
  // Once the list holds a member with the same id, that entry decides, even when it takes the
  // right away. The match is by id, as "s2" stands first and is passed over.
  state->setStaffMembers({member("s2", Json::object()), member("s1", Json{{"writeoffsRetailPrices", false}})});
  EXPECT_FALSE(state->staffUsesRetailPricesInWriteoffs());
  state->setStaffMembers({member("s1", Json{{"writeoffsRetailPrices", true}})});
  // The other way round: the signed-in record has no rights, but the entry for "s1" in the list
  // grants this one.
  state->setAuthenticatedStaffMember(member("s1", Json::object()));
  EXPECT_TRUE(state->staffUsesRetailPricesInWriteoffs());
}

}  // namespace
}  // namespace zelmora::testing
