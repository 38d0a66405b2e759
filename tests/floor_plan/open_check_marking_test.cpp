// Which open check each table of the plan shows.

#include "records/check.h"
#include "records/guest_hall.h"
#include "records/guest_table.h"
#include "services/floor_plan/open_check_map.h"
#include "utils/date_time.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zelmora::floor_plan {
namespace {

// Checks which open check a table shows once checks, halls and tables are brought together. Small
// descriptions are turned into records, buildOpenCheckByTableKey() makes a lookup map from the
// checks and halls, and the table takes its mark from that map when it is read or marked again.
// Checks name their hall while tables hold a hall id, so the hall list is what joins the two. The
// order of both checks and halls matters, as the later one wins.
struct MarkCheck {
  const char* name;
  std::optional<const char*> table;
  std::optional<const char*> hall;
  bool closed = false;
  bool deleted = false;
};

// Leaves unset whatever the description omits, so a check without a table or hall differs from one
// with an empty name.
std::shared_ptr<sales::Check> markingCheck(const MarkCheck& c) {
  auto check = std::make_shared<sales::Check>();
  check->checkTechnicalName = QString::fromUtf8(c.name);
  check->openedBy = QStringLiteral("Анна");
  // The opener's id is derived from the check's name, c2 giving staff-c2, so the test can tell
  // whose details were copied. The opener's name is the same for all.
  check->openedById = QStringLiteral("staff-") + check->checkTechnicalName;
  if (c.table) check->tableName = QString::fromUtf8(*c.table);
  // An empty string is still assigned here, which lets a case show that it counts as no hall.
  if (c.hall) check->hallName = QString::fromUtf8(*c.hall);
  if (c.closed) check->closedDateTime = DateTime::utc(2024, 3, 5, 10, 0, 0);
  if (c.deleted) check->deleted = true;
  return check;
}

std::shared_ptr<sales::GuestHall> markingHall(const char* id, const char* name) {
  auto hall = std::make_shared<sales::GuestHall>();
  hall->id = QString::fromUtf8(id);
  hall->name = QString::fromUtf8(name);
  return hall;
}

// Builds the table through the JSON read, so marking happens on the same path as for a row from
// outside. The marks must therefore be built first.
std::shared_ptr<sales::GuestTable> markedTable(const char* name, std::optional<const char*> hallId,
                                               const sales::OpenCheckByTableKey& marks) {
  Json row{{"cloudPrefix", "demo"}, {"name", name}, {"posX", 0}, {"posY", 0}, {"type", "square"},
           {"hallId", hallId ? Json(*hallId) : Json(nullptr)}};
  return sales::GuestTable::fromJsonFast(row, QStringLiteral("t"), marks);
}

// For halls that share a name, Терраса leads to h3 and no longer to h0. A check there marks table
// 7 of h3, and the table 7 of h0 stays free.
TEST(OpenCheckMarking, EachTableShowsTheCheckThatSitsAtIt) {
  // Halls H (h1) and Veranda (h2); a later hall of the same name replaces an earlier one.
  const std::vector<std::shared_ptr<sales::GuestHall>> halls{markingHall("h0", "Терраса"), markingHall("h1", "H"),
                                                            markingHall("h2", "Веранда"), markingHall("h3", "Терраса")};
  struct Case {
    const char* what;
    std::vector<MarkCheck> checks;
    const char* tableName;
    std::optional<const char*> tableHall;
    std::optional<const char*> shown;  // the check's name, none for a free table
  };
  // In the case with closed and deleted checks, c2 and c3 come later than c1 but are passed over,
  // so c1 is still shown. Without that, the rule of the later check would pick one of them.
  const Case cases[] = {
      {"the table of that name in the named hall", {{"c1", "1", "H"}}, "1", "h1", "c1"},
      {"not the table of that name in another hall", {{"c1", "1", "H"}}, "1", "h2", std::nullopt},
      {"not the hall-less table of that name", {{"c1", "1", "H"}}, "1", std::nullopt, std::nullopt},
      {"the table of online orders shows nothing", {{"c1", "ОНЛАЙН СТОЛ", "H"}}, "ОНЛАЙН СТОЛ", "h1", std::nullopt},
      {"the later of two checks at one table", {{"c1", "1", "H"}, {"c2", "1", "H"}}, "1", "h1", "c2"},
      {"closed and deleted checks sit nowhere",
       {{"c1", "1", "H"}, {"c2", "1", "H", true}, {"c3", "1", "H", false, true}}, "1", "h1", "c1"},
      {"a hall name no hall bears marks nothing", {{"c1", "1", "Подвал"}}, "1", std::nullopt, std::nullopt},
      {"a check without a table marks nothing", {{"c1", std::nullopt, "H"}}, "1", "h1", std::nullopt},
      {"the later of two halls of one name", {{"c1", "7", "Терраса"}}, "7", "h3", "c1"},
      {"only the later of two halls of one name", {{"c1", "7", "Терраса"}}, "7", "h0", std::nullopt},
      // A hall-less table shows the check that names its table and no hall.
      {"a hall-less table shows a check without a hall", {{"c1", "Бар", std::nullopt}}, "Бар", std::nullopt, "c1"},
      {"an empty hall name counts as none", {{"c1", "Бар", ""}}, "Бар", std::nullopt, "c1"},
      {"a check without a hall does not mark a hall's table", {{"c1", "Бар", std::nullopt}}, "Бар", "h1",
       std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<std::shared_ptr<sales::Check>> checks;
    // The order of the description is kept, since it decides which of two checks at one table
    // counts as the later.
    for (const MarkCheck& m : c.checks) checks.push_back(markingCheck(m));
    const auto table = markedTable(c.tableName, c.tableHall, buildOpenCheckByTableKey(checks, halls));
    EXPECT_EQ(table->hasOpenCheck, c.shown.has_value()) << c.what;
    // A free table has no check details to compare, so the case ends after confirming that no
    // check is attached.
    if (!c.shown) {
      EXPECT_FALSE(table->openCheck) << c.what;
      continue;
    }
    ASSERT_TRUE(table->openCheck) << c.what;
    // The table holds copies of the check's name and opener beside the check itself, and these
    // must agree with it.
    EXPECT_EQ(table->openCheckTechnicalName, QString::fromUtf8(*c.shown)) << c.what;
    EXPECT_EQ(table->openCheckOpenedById, QStringLiteral("staff-") + QString::fromUtf8(*c.shown)) << c.what;
    EXPECT_EQ(table->openCheckOpenedBy, QStringLiteral("Анна")) << c.what;
  }
}

// Marking replaces the earlier mark and does not merely add to it. With c1 gone from the map, the
// flag, the check and the copied name must all be cleared on the same table object.
TEST(OpenCheckMarking, MarkingAgainForgetsACheckThatLeft) {
  const std::vector<std::shared_ptr<sales::GuestHall>> halls{markingHall("h1", "H")};
  const std::vector<std::shared_ptr<sales::Check>> checks{markingCheck({"c1", "1", "H"})};
  auto table = markedTable("1", "h1", buildOpenCheckByTableKey(checks, halls));
  ASSERT_TRUE(table->hasOpenCheck);
  // The halls stay the same and the list of checks is empty, so the lost mark can come from
  // nothing but the missing check.
  table->markOpenCheck(buildOpenCheckByTableKey({}, halls));
  EXPECT_FALSE(table->hasOpenCheck);
  EXPECT_FALSE(table->openCheck);
  EXPECT_FALSE(table->openCheckTechnicalName);
}

}  // namespace
}  // namespace zelmora::floor_plan
