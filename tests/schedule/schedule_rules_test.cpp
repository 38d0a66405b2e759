// The grid's and the edit sheet's rules: column order, today's row, the
// selection in the days' maps, the changed cells of a save and a clear, and
// how the grid writes them back.

#include "records/staff_member.h"
#include "services/staff/schedule_rules.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zelmora::testing {
namespace {

using namespace staff;

// Builds staff and days in memory and calls the schedule's rule functions on them directly, with
// no cloud or clock. The state the rules share is each day's staffShiftsMap, where a cell's
// "selected" mark sits beside its shift. Toggling sets the mark, selectedScheduleCells() gathers
// the marked cells, the save and clear builders turn those into changed cells, and
// applyScheduleChanges() writes such cells back into the maps with the mark off. The edit form is
// checked and prefilled apart from that path.
std::shared_ptr<sales::StaffMember> member(const char* id, const char* name, std::optional<int> order) {
  auto m = std::make_shared<sales::StaffMember>();
  m->id = QString::fromLatin1(id);
  m->name = QString::fromUtf8(name);
  if (order) m->orderInSchedule = sales::Number(*order);
  return m;
}

// Goes through the real reader, so a date that does not parse throws here. Leaving out the map
// omits the key, while the text "null" gives an explicit null; both make a day without a map.
ScheduleItemPtr day(const char* id, const char* date, const char* map = nullptr) {
  Json j{{"cloudPrefix", "demo"}, {"date", date}};
  if (map) j["staffShiftsMap"] = Json::parse(map);
  return ScheduleItem::fromJson(j, QString::fromLatin1(id));
}

QStringList ids(const std::vector<StaffMemberPtr>& members) {
  QStringList out;
  for (const auto& m : members) out << m->id;
  return out;
}

TEST(ScheduleRules, StaffGoByTheirOrderWhenBothHaveOneElseByName) {
  struct Case {
    std::vector<StaffMemberPtr> members;
    QStringList expected;
  };
  // Orders decide only between two members who both have one: in the last row "Б" with order 1
  // comes before "А" with order 2. As soon as one of the pair has none, the names decide.
  const Case cases[] = {
      {{member("c", "Вера", 3), member("a", "Анна", 1), member("b", "Борис", 2)}, {"a", "b", "c"}},
      // An order of 2 does not put a member before a name that comes first.
      {{member("z", "Яна", 2), member("b", "Борис", std::nullopt)}, {"b", "z"}},
      {{member("b", "Борис", std::nullopt), member("a", "Анна", std::nullopt)}, {"a", "b"}},
      // Names compare by character code: Latin before Cyrillic, upper before lower.
      {{member("r", "анна", std::nullopt), member("l", "Zoe", std::nullopt), member("u", "Анна", std::nullopt)},
       {"l", "u", "r"}},
      {{member("b", "Б", 1), member("a", "А", 2)}, {"b", "a"}},
  };
  for (const Case& c : cases) {
    // The sort works in place and the case is const, so it gets a copy.
    std::vector<StaffMemberPtr> members = c.members;
    sortScheduleStaff(members);
    EXPECT_EQ(ids(members), c.expected);
  }
  // The order is not transitive; the sort still ends with every member once.
  std::vector<StaffMemberPtr> mixed;
  // Every third member has no order, and the others repeat the values 0 to 6, while the names run
  // against the ids. Such a mix can form a circle: name "9" with order 1 goes before name "5" with
  // order 2, "5" goes before an unordered "7" by name, and "7" goes before "9" by name. std::sort
  // requires a strict weak ordering, which this is not.
  for (int i = 0; i < 60; ++i)
    mixed.push_back(member(QByteArray::number(i).constData(), QByteArray::number(59 - i).constData(),
                           i % 3 ? std::optional<int>(i % 7) : std::nullopt));
  sortScheduleStaff(mixed);
  EXPECT_EQ(mixed.size(), 60u);
}

TEST(ScheduleRules, TodaysRowIsTheLastMatchAndTheGridOpensThreeAbove) {
  const QDate today(2024, 3, 5);
  struct Case {
    ScheduleList days;
    int row;
    int start;
  };
  // In the first case rows 1 and 2 are both 5 March, and the later one wins. Without a match the
  // row is 0, the same as when today is the first row. The start is the row less three but not
  // below 0: row 4 opens at 1, row 2 at 0.
  const Case cases[] = {
      {{day("a", "2024-03-04"), day("b", "2024-03-05T00:00:00Z"), day("c", "2024-03-05"), day("d", "2024-03-06")}, 2, 0},
      {{day("a", "2024-03-05"), day("b", "2024-03-06")}, 0, 0},
      {{day("a", "2024-03-01"), day("b", "2024-03-02")}, 0, 0},
      {{day("a", "2024-03-01"), day("b", "2024-03-02"), day("c", "2024-03-03"), day("d", "2024-03-04"),
        day("e", "2024-03-05")},
       4, 1},
      {{day("a", "2024-03-03"), day("b", "2024-03-04"), day("c", "2024-03-05")}, 2, 0},
  };
  for (const Case& c : cases) {
    const int row = scheduleTodayRow(c.days, today);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(scheduleStartRow(row), c.start);
  }
}

TEST(ScheduleRules, SelectionLivesInTheMapsAndIsReadInGridOrder) {
  // The second day has no map key and the third has a null map, so toggling a cell there also has
  // to create the map.
  ScheduleList days = {day("d1", "2024-03-04", R"({"s1": {"startHour": 9}, "s2": {"leader": true}})"),
                       day("d2", "2024-03-05"), day("d3", "2024-03-06", R"(null)")};
  EXPECT_FALSE(anyScheduleCellSelected(days));
  toggleScheduleCell(*days[1], QStringLiteral("s2"));
  EXPECT_EQ(days[1]->staffShiftsMap->dump(), R"({"s2":{"selected":true}})") << "a cell without a shift gets an entry";
  // A second toggle keeps the entry and sets its mark to false. An entry's presence therefore says
  // nothing about selection; the value has to be read.
  toggleScheduleCell(*days[1], QStringLiteral("s2"));
  EXPECT_EQ(days[1]->staffShiftsMap->dump(), R"({"s2":{"selected":false}})");
  EXPECT_FALSE(anyScheduleCellSelected(days));
  // Toggled as s2 and then s1, so the order checked below cannot come from the order of the
  // clicks.
  toggleScheduleCell(*days[0], QStringLiteral("s2"));
  toggleScheduleCell(*days[0], QStringLiteral("s1"));
  toggleScheduleCell(*days[2], QStringLiteral("s1"));
  EXPECT_EQ((*days[0]->staffShiftsMap)["s1"]["startHour"], 9) << "the shift stays beside the mark";
  // Two cells come from the first day and one from the third. The second day's entry is marked
  // false and is left out.
  const auto selected = selectedScheduleCells(days);
  ASSERT_EQ(selected.size(), 3u);
  // Day by day, and within a day in the map's order (s1 was there first).
  EXPECT_EQ(selected[0].day->id, "d1");
  EXPECT_EQ(selected[0].staffMemberId, "s1");
  EXPECT_EQ(selected[1].staffMemberId, "s2");
  EXPECT_EQ(selected[2].day->id, "d3");
  EXPECT_TRUE(anyScheduleCellSelected(days));
}

TEST(ScheduleRules, FormValidity) {
  // Builds a form from the texts as they would be typed, so that empty and unpadded values can be
  // tested.
  auto form = [](const char* org, const char* h1, const char* m1, const char* h2, const char* m2, bool vacation) {
    ScheduleForm f;
    f.organizationId = QString::fromLatin1(org);
    f.startHour = QString::fromLatin1(h1);
    f.startMinute = QString::fromLatin1(m1);
    f.endHour = QString::fromLatin1(h2);
    f.endMinute = QString::fromLatin1(m2);
    f.vacation = vacation;
    return f;
  };
  struct Case {
    ScheduleForm form;
    bool valid;
  };
  // Hours run from 0 to 23 and minutes from 0 to 59, with or without a leading zero. An end before
  // or equal to the start is accepted. Without vacation the organization and the time fields must
  // be filled; with vacation none of them is looked at, not even an hour of "99".
  const Case cases[] = {
      {form("o", "22", "00", "06", "00", false), true},  {form("o", "0", "0", "0", "0", false), true},
      {form("o", "23", "59", "07", "5", false), true},   {form("o", "24", "00", "06", "00", false), false},
      {form("o", "22", "60", "06", "00", false), false}, {form("", "22", "00", "06", "00", false), false},
      {form("o", "22", "", "06", "00", false), false},   {form("", "", "", "", "", true), true},
      {form("o", "99", "99", "", "", true), true},
  };
  for (const Case& c : cases) EXPECT_EQ(scheduleFormValid(c.form), c.valid);
}

TEST(ScheduleRules, SaveAndClearBuildOneCellPerSelectedCell) {
  ScheduleList days = {day("d1", "2024-03-04", R"({"s1": {"selected": true}, "s2": {"selected": true}})"),
                       day("d2", "2024-03-05", R"({"s1": {"selected": true}})")};
  // The cells come out as d1/s1, d1/s2 and d2/s1, which is why index 2 below is the second day.
  const auto selected = selectedScheduleCells(days);
  ScheduleForm f;
  f.organizationId = QStringLiteral("o1");
  f.startHour = QStringLiteral("22");
  f.startMinute = QStringLiteral("00");
  f.endHour = QStringLiteral("07");
  f.endMinute = QStringLiteral("0");
  const auto saved = savedScheduleCells(selected, f);
  ASSERT_EQ(saved.size(), 3u);
  // The typed texts become plain numbers, "07" to 7 and "00" to 0. The cooking place left empty in
  // the form is written as null.
  EXPECT_EQ(saved[2].toJson().dump(),
            R"({"_id":"d2","staffId":"s1","organizationId":"o1","startHour":22,"startMinute":0,"endHour":7,)"
            R"("endMinute":0,"leader":false,"cookingPlaceId":null,"vacation":false})");
  // The form still holds the organization and the hours from above. A vacation overrides them:
  // each becomes null, as do the leader flag and the cooking place, although both are set here.
  f.vacation = true;
  f.leader = true;
  f.cookingPlaceId = QStringLiteral("cp");
  EXPECT_EQ(savedScheduleCells(selected, f)[0].toJson().dump(),
            R"({"_id":"d1","staffId":"s1","organizationId":null,"startHour":null,"startMinute":null,)"
            R"("endHour":null,"endMinute":null,"leader":null,"cookingPlaceId":null,"vacation":true})");
  // Clearing also writes vacation as null, which is what sets it apart from saving a vacation.
  const auto cleared = clearedScheduleCells(selected);
  ASSERT_EQ(cleared.size(), 3u);
  for (const auto& cell : cleared) {
    // Kept in a named variable because items() only refers to the object; a temporary would be
    // gone before the loop reads it.
    const Json j = cell.toJson();
    // The two ids stay filled, since they name the cell that is being cleared.
    for (const auto& [key, value] : j.items())
      if (key != "_id" && key != "staffId") {
        EXPECT_TRUE(value.is_null()) << key;
      }
  }
}

TEST(ScheduleRules, AppliedChangesReplaceTheEntriesUnselected) {
  // The old startHour of 1 is there to be overwritten, and s2 is there to be left alone.
  ScheduleList days = {day("d1", "2024-03-04", R"({"s1": {"selected": true, "startHour": 1}, "s2": {"leader": true}})"),
                       day("d2", "2024-03-05")};
  ScheduleChangedCell cell{QStringLiteral("d1"), QStringLiteral("s1")};
  cell.organizationId = QStringLiteral("o1");
  cell.startHour = sales::Number(22);
  cell.vacation = false;
  ScheduleChangedCell absent{QStringLiteral("d2"), QStringLiteral("s1")};  // a day without a map is left alone
  // The result is true although one of the two cells finds no map to write to.
  EXPECT_TRUE(applyScheduleChanges(days, {cell, absent}));
  // The entry is replaced, not merged: fields the cell leaves unset become null, and the mark is
  // written as false. The two ids are not repeated inside the entry, as the day and the map key
  // already give them.
  EXPECT_EQ((*days[0]->staffShiftsMap)["s1"].dump(),
            R"({"selected":false,"organizationId":"o1","startHour":22,"startMinute":null,"endHour":null,)"
            R"("endMinute":null,"leader":null,"cookingPlaceId":null,"vacation":false})");
  EXPECT_EQ((*days[0]->staffShiftsMap)["s2"]["leader"], true);
  // Unlike toggling, applying a change does not create a map.
  EXPECT_FALSE(days[1]->staffShiftsMap);
  EXPECT_FALSE(anyScheduleCellSelected(days));
}

TEST(ScheduleRules, PrefillTakesTheFirstSelectedCell) {
  ScheduleList days = {day("d1", "2024-03-04",
                           R"({"s1": {"selected": true, "organizationId": "o1", "startHour": 9, "startMinute": 0,
                                      "endHour": 18, "endMinute": 30, "leader": true, "cookingPlaceId": "cp"}})"),
                       day("d2", "2024-03-05", R"({"s1": {"selected": true, "vacation": true}})")};
  // Two cells are selected, but the form is filled from the first alone, so the second cell's
  // vacation does not show in it.
  const ScheduleForm f = prefilledScheduleForm(selectedScheduleCells(days));
  EXPECT_EQ(f.organizationId, "o1");
  EXPECT_EQ(f.cookingPlaceId, "cp");
  EXPECT_EQ(f.startHour, "9") << "the number's plain text, not 09";
  EXPECT_EQ(f.startMinute, "0");
  EXPECT_EQ(f.endMinute, "30");
  EXPECT_TRUE(f.leader);
  EXPECT_FALSE(f.vacation);
  // Passing only the second cell makes it the first of its list. Its missing hour becomes empty
  // text, not "0".
  const ScheduleForm leave = prefilledScheduleForm({selectedScheduleCells(days)[1]});
  EXPECT_TRUE(leave.vacation);
  EXPECT_TRUE(leave.startHour.isEmpty());
}

TEST(ScheduleRules, TitleCountsTheCells) {
  struct Case {
    int count;
    const char16_t* title;
  };
  // Only a count of exactly 1 takes the first word form; 21 is treated like 2 and 5, not like 1.
  const Case cases[] = {{1, u"Изменение 1 смены"}, {2, u"Изменение 2 смен"}, {5, u"Изменение 5 смен"}, {21, u"Изменение 21 смен"}};
  for (const Case& c : cases) EXPECT_EQ(scheduleEditTitle(c.count), QString::fromUtf16(c.title));
}

}  // namespace
}  // namespace zelmora::testing
