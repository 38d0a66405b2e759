// The floor plan's lookups, current hall and table, and list edits.

#include "tests/floor_plan/floor_plan_fixture.h"

namespace zelmora::testing {
namespace {

// Checks how the floor plan state answers lookups, keeps a current hall and table, and edits its
// lists. SetUp fills in four halls and eight tables before each test, with names repeated inside
// one organization and across two, so an expected id shows which duplicate won. Lookups by name
// and the plain hall list pass through an organization filter that depends on the session, while
// lookups by id do not. Tests that need the terminal's view call asTerminal() first, and a current
// hall is set after the lists are filled.
class FloorPlanLookups : public FloorPlanFixture {
 protected:
  void SetUp() override {
    FloorPlanFixture::SetUp();
    // Two organizations of one cloud: the demo venue's and another one's.
    state->setHalls({hall("h1", "Зал"), hall("h2", "Веранда"), hall("hx", "Зал", "other-org"),
                     hall("h3", "Веранда")});
    state->setTables({table("t1", "1", "h1"), table("t5a", "5", std::nullopt), table("t5b", "5", std::nullopt),
                      table("t5h", "5", "h1"), table("tx", "1", "hx", "other-org"), table("t2", "2", "h2"),
                      table("tbar", "Бар", std::nullopt, "other-org"), table("t3", "3", "h3")});
  }
};

// The index is not filtered by organization: tbar and tx belong to other-org and are still in it.
// Tables without a hall share the key __no_hall__ and keep the order they have in the list.
TEST_F(FloorPlanLookups, TheIndexByHallKeepsListOrderAndPutsHallLessTablesApart) {
  const auto& index = state->tablesByHallId();
  EXPECT_EQ(ids(index.value(QStringLiteral("__no_hall__"))), (QStringList{"t5a", "t5b", "tbar"}));
  EXPECT_EQ(ids(index.value(QStringLiteral("h1"))), (QStringList{"t1", "t5h"}));
  EXPECT_EQ(ids(index.value(QStringLiteral("hx"))), (QStringList{"tx"}));
  // Eight tables fall under five keys: h1, h2, h3, hx and the shared one for tables without a
  // hall.
  EXPECT_EQ(index.size(), 5);
}

// When a name repeats, the last entry the session may see wins. Staff see both h1 and hx under the
// name Зал and get hx; at the terminal hx is filtered out and the same call gives h1.
TEST_F(FloorPlanLookups, AStaffSessionSeesEveryOrganizationAndATerminalOnlyItsOwn) {
  struct Expected {
    QStringList halls;
    QString hallByName;         // "Зал"
    QString tableByName;        // "1"
    QString tableByNames;       // "1" in "Зал"
    QStringList currentTables;  // with h1 current
  };
  const Expected staff{{"h1", "h2", "hx", "h3"}, "hx", "tx", "tx", {"t5a", "t5b", "tbar", "t1", "t5h"}};
  const Expected terminal{{"h1", "h2", "h3"}, "h1", "t1", "t1", {"t5a", "t5b", "t1", "t5h"}};
  state->setCurrentHall(state->getHallById(QStringLiteral("h1")));
  for (const bool withTerminal : {false, true}) {
    // The staff pass has to come first, because asTerminal() changes the state for the rest of the
    // test.
    if (withTerminal) asTerminal();
    const Expected& e = withTerminal ? terminal : staff;
    EXPECT_EQ(ids(state->getHalls()), e.halls) << withTerminal;
    // Passing true lifts the organization filter, so the terminal gets four halls here against
    // three from the plain call.
    EXPECT_EQ(ids(state->getHalls(true)).size(), 4) << withTerminal;
    EXPECT_EQ(state->getHallByName(QStringLiteral("Зал"))->id, e.hallByName) << withTerminal;
    EXPECT_EQ(state->getTableByName(QStringLiteral("1"))->id, e.tableByName) << withTerminal;
    EXPECT_EQ(state->getTableByNameAndHallName(QStringLiteral("1"), QStringLiteral("Зал"))->id, e.tableByNames)
        << withTerminal;
    // Tables without a hall come before the hall's own, whatever the list order: t1 is first in
    // the list but follows t5b here.
    EXPECT_EQ(ids(state->getCurrentHallTables()), e.currentTables) << withTerminal;
    // By id every organization's entries are found.
    EXPECT_EQ(state->getHallById(QStringLiteral("hx"))->name, "Зал") << withTerminal;
    EXPECT_EQ(state->getTableById(QStringLiteral("tx"))->name, "1") << withTerminal;
  }
}

// The hall name is resolved before the table is looked for. If no hall bears it, the search turns
// to tables without a hall, where the last of several equal names wins: t5b over t5a.
TEST_F(FloorPlanLookups, TablesByNameAndHallName) {
  asTerminal();
  struct Case {
    const char* table;
    const char* hall;
    std::optional<const char*> found;
  };
  const Case cases[] = {
      {"5", "Зал", "t5h"},                 // the table of that hall
      {"5", "Подвал", "t5b"},              // no such hall: the last hall-less table of that name
      {"5", "", "t5b"},                    // no hall name either
      {"2", "Подвал", std::nullopt},       // table 2 has a hall
      {"3", "Веранда", "t3"},              // the last hall of that name decides
      {"2", "Веранда", std::nullopt},      // ... so the earlier one's table is not found
      {"Бар", "Подвал", std::nullopt},     // another organization's table
  };
  for (const Case& c : cases) {
    const auto found = state->getTableByNameAndHallName(QString::fromUtf8(c.table), QString::fromUtf8(c.hall));
    // Both sides are optional ids, so a lookup that finds nothing compares as an empty value and a
    // null table is not dereferenced.
    EXPECT_EQ(found ? std::optional<QString>(found->id) : std::nullopt,
              c.found ? std::optional<QString>(QString::fromUtf8(*c.found)) : std::nullopt)
        << c.table << " / " << c.hall;
  }
  EXPECT_FALSE(state->getHallById(QStringLiteral("zz")));
  EXPECT_FALSE(state->getTableById(QStringLiteral("zz")));
}

TEST_F(FloorPlanLookups, TheCurrentHallTableAndStaffMember) {
  EXPECT_TRUE(state->isCurrentHall(nullptr)) << "no hall is the current one while none is set";
  state->setCurrentHall(state->getHallById(QStringLiteral("h1")));
  // Halls are compared by id: this is a separate object with another name, and it still counts as
  // the current hall.
  EXPECT_TRUE(state->isCurrentHall(hall("h1", "другое имя").get()));
  EXPECT_FALSE(state->isCurrentHall(nullptr));
  EXPECT_EQ(ids(state->getCurrentHallTables()), (QStringList{"t5a", "t5b", "tbar", "t1", "t5h"}));
  state->setCurrentHall(nullptr);
  // With no current hall the list shrinks to the tables that have no hall; it does not become
  // empty.
  EXPECT_EQ(ids(state->getCurrentHallTables()), (QStringList{"t5a", "t5b", "tbar"}));

  // The owner's id is compared with the signed-in member's, so two absent ids match. After the
  // sign-in below, the same empty argument no longer does.
  EXPECT_TRUE(state->isMyTable(std::nullopt)) << "nobody signed in, nobody's table";
  EXPECT_FALSE(state->isMyTable(QStringLiteral("s1")));
  signInStaff("s1");
  EXPECT_TRUE(state->isMyTable(QStringLiteral("s1")));
  EXPECT_FALSE(state->isMyTable(std::nullopt));
}

// Three conditions must hold together: table mode is on, no table is current and no check is
// current. The test breaks them one at a time.
TEST_F(FloorPlanLookups, TableModeOpensWithoutACurrentTableOrCheck) {
  asTerminal();
  EXPECT_FALSE(state->shouldOpenTableMode()) << "table mode is off";
  ASSERT_TRUE(runVoidTask(state->setTableModeOn(true)));
  EXPECT_TRUE(state->shouldOpenTableMode());
  state->setCurrentTable(state->getTableById(QStringLiteral("t1")));
  EXPECT_FALSE(state->shouldOpenTableMode());
  // The table is cleared again so that the last expectation rests on the check and not on the
  // table.
  state->setCurrentTable(nullptr);
  signInStaff("s1", true);
  auto check = openCheckAt("c1", "1", "Зал");
  ASSERT_TRUE(runVoidTask(state->setCurrentCheck(check, true)));
  EXPECT_FALSE(state->shouldOpenTableMode());
}

// The hall must have a non-blank id, be the current hall and still be in the list. The cases cover
// the first two rules; the steps after them isolate the list rule and the blank id.
TEST_F(FloorPlanLookups, ATableGoesOnlyIntoTheCurrentKnownHall) {
  state->setCurrentHall(state->getHallById(QStringLiteral("h1")));
  struct Case {
    const char* what;
    std::shared_ptr<sales::GuestHall> hall;
    bool allowed;
  };
  const Case cases[] = {
      {"the current hall", hall("h1", "Зал"), true},
      {"another hall", hall("h2", "Веранда"), false},
      {"no hall", nullptr, false},
      {"a blank id", hall("  ", "Зал"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(state->canAddTableToHall(c.hall.get()), c.allowed) << c.what;
  // A current hall that has left the list takes no tables.
  state->setCurrentHall(hall("gone", "Снесённый"));
  // The id matches the current hall, so the refusal comes from its absence from the list.
  EXPECT_FALSE(state->canAddTableToHall(hall("gone", "Снесённый").get()));
  state->setCurrentHall(hall("  ", "Пустой"));
  // The blank hall is now both current and listed, which leaves its id as the one reason to refuse
  // it.
  state->addToHalls(hall("  ", "Пустой"));
  EXPECT_FALSE(state->canAddTableToHall(state->getCurrentHall().get()));
}

TEST_F(FloorPlanLookups, EditsChangeTheListsAndOnlyANewTableTheLocalCopy) {
  int notices = 0;
  state->addListener([&] { ++notices; });
  state->setCurrentHall(state->getHallById(QStringLiteral("h2")));
  // Setting the current hall may already have called the listener; the count restarts so that it
  // covers the edits alone.
  notices = 0;

  state->addToHalls(hall("h9", " "));
  EXPECT_EQ(state->getHallById(QStringLiteral("h9"))->name, " ");
  EXPECT_TRUE(storedRows("hallsNew").is_null()) << "a new hall is not written to the local copy";

  ASSERT_TRUE(runVoidTask(state->addToTables(table("t9", "9", "h9"))));
  EXPECT_EQ(ids(state->tablesByHallId().value(QStringLiteral("h9"))), (QStringList{"t9"}));
  const Json rows = storedRows("tablesNew");
  ASSERT_TRUE(rows.is_array());
  // Eight tables from SetUp and the added t9 make nine rows, with the new one at the end.
  EXPECT_EQ(rows.size(), 9u) << "the whole list is in the local copy at once";
  EXPECT_EQ(rows.back()["_id"], "t9");

  state->deleteFromTables(QStringLiteral("t1"));
  EXPECT_FALSE(state->getTableById(QStringLiteral("t1")));
  EXPECT_EQ(ids(state->tablesByHallId().value(QStringLiteral("h1"))), (QStringList{"t5h"}));
  EXPECT_EQ(storedRows("tablesNew").size(), 9u) << "the local copy keeps a deleted table";

  state->deleteFromHalls(QStringLiteral("h1"));
  EXPECT_FALSE(state->getHallById(QStringLiteral("h1")));
  EXPECT_EQ(state->getCurrentHall()->id, "h2") << "another hall's deletion keeps the current hall";
  state->deleteFromHalls(QStringLiteral("h2"));
  EXPECT_FALSE(state->getCurrentHall()) << "deleting the current hall clears it";
  EXPECT_TRUE(state->getTableById(QStringLiteral("t2"))) << "its tables stay";
  // Table t2 still names the deleted hall h2, so it does not join the tables without a hall and is
  // not shown here.
  EXPECT_EQ(ids(state->getCurrentHallTables()), (QStringList{"t5a", "t5b", "tbar"}));
  // Two additions and three deletions give five notices. Deleting h2 also clears the current hall,
  // yet that adds no sixth.
  EXPECT_EQ(notices, 5);
}

TEST_F(FloorPlanLookups, SignOutAndACloudChangeEmptyThePlan) {
  for (const bool cloudChange : {false, true}) {
    // The plan is filled anew in each pass, since the pass before has emptied it and the checks
    // would otherwise hold trivially.
    state->setHalls({hall("h1", "Зал")});
    state->setTables({table("t1", "1", "h1")});
    state->setCurrentHall(state->getHallById(QStringLiteral("h1")));
    state->setCurrentTable(state->getTableById(QStringLiteral("t1")));
    if (cloudChange)
      state->clearFloorPlanOnCloudChange();
    else
      state->_clearFloorPlanOnSignOut();
    EXPECT_TRUE(state->allHalls().empty()) << cloudChange;
    EXPECT_TRUE(state->getTables().empty()) << cloudChange;
    EXPECT_TRUE(state->tablesByHallId().isEmpty()) << cloudChange;
    EXPECT_FALSE(state->getCurrentHall()) << cloudChange;
    EXPECT_FALSE(state->getCurrentTable()) << cloudChange;
  }
  // A staff member's sign-out leaves the table too.
  state->setTables({table("t1", "1", "h1")});
  state->setCurrentTable(state->getTableById(QStringLiteral("t1")));
  signInStaff("s1");
  // No clearing call is made here: the sign-out itself has to drop the current table.
  state->logoutStaffMember();
  EXPECT_FALSE(state->getCurrentTable());
  pumpEvents(std::chrono::milliseconds(30));
}

}  // namespace
}  // namespace zelmora::testing
