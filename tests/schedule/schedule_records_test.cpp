// The schedule's records: the strict reading of a day and of a shift, the
// written forms, the padded time text and the venue colour reader.

#include "records/schedule_item.h"
#include "utils/hex_color.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zelmora::testing {
namespace {

using staff::ScheduleChangedCell;
using staff::ScheduleItem;
using staff::StaffShift;

// Feeds literal JSON through the records' readers and checks the fields, the written text or the
// throw that comes back. The written forms are compared as dumped text, so key order, explicit
// nulls and number spelling all count. A day takes its id as a separate argument, while a shift
// has none. The colour test at the end stands apart: it uses no JSON and checks an optional that
// is empty when the text does not read.
Json parsed(const char* text) { return Json::parse(text); }

// A flag is true only for the JSON value true. The text "true", the number 1, null and a missing
// key all read as false, and none of them throws, unlike hours and ids of a wrong kind.
TEST(ScheduleRecords, ShiftFlagsAreSetOnlyByTrue) {
  struct Case {
    const char* json;
    bool vacation, leader, selected;
  };
  const Case cases[] = {
      {R"({"vacation": true, "leader": true, "selected": true})", true, true, true},
      {R"({"vacation": "true", "leader": 1, "selected": "yes"})", false, false, false},
      {R"({"vacation": null, "leader": false})", false, false, false},
      {R"({})", false, false, false},
      {R"({"leader": true})", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const StaffShift s = StaffShift::fromJson(parsed(c.json));
    EXPECT_EQ(s.vacation, c.vacation);
    EXPECT_EQ(s.leader, c.leader);
    EXPECT_EQ(s.selected, c.selected);
  }
}

TEST(ScheduleRecords, ShiftOfAWrongKindDoesNotRead) {
  // Hours, minutes and ids are strict where the flags are lenient: a value of another kind throws
  // instead of reading as null. The last input is an array where an object is expected.
  const char* bad[] = {R"({"startHour": "9"})", R"({"organizationId": 5})", R"({"cookingPlaceId": true})",
                       R"({"endMinute": [0]})", R"([])"};
  for (const char* json : bad) EXPECT_ANY_THROW(StaffShift::fromJson(parsed(json))) << json;
}

TEST(ScheduleRecords, ShiftWritesAllNineKeysAndItsTimeText) {
  // The input leaves out cookingPlaceId, vacation and leader and adds an unknown key. The missing
  // id is written as null, the missing flags as false, and "extra" is dropped.
  const StaffShift s = StaffShift::fromJson(
      parsed(R"({"startHour": 9, "startMinute": 0, "endHour": 18, "endMinute": 30, "organizationId": "o1",
                 "selected": true, "extra": 1})"));
  EXPECT_EQ(s.toJson().dump(),
            R"({"cookingPlaceId":null,"startHour":9,"startMinute":0,"endHour":18,"endMinute":30,)"
            R"("organizationId":"o1","vacation":false,"leader":false,"selected":true})");
  struct Case {
    const char* json;
    const char* text;
  };
  // Each number's own text is padded to two characters, so 9 gives "09" while 9.0 keeps its three
  // characters. An end before the start, as in a night shift, is written as it stands. One missing
  // number of the four makes the whole text empty.
  const Case cases[] = {
      {R"({"startHour": 9, "startMinute": 0, "endHour": 18, "endMinute": 30})", "09:00-18:30"},
      {R"({"startHour": 22, "startMinute": 0, "endHour": 6, "endMinute": 5})", "22:00-06:05"},
      {R"({"startHour": 9.0, "startMinute": 0, "endHour": 18, "endMinute": 30})", "9.0:00-18:30"},
      {R"({"startHour": 9, "startMinute": 0, "endHour": 18})", ""},
      {R"({"vacation": true})", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(StaffShift::fromJson(parsed(c.json)).timeText(), QString::fromUtf8(c.text)) << c.json;
}

TEST(ScheduleRecords, DayReadsItsDateAndKeepsTheMapAsRead) {
  struct Case {
    const char* json;
    int year, month, day;
    bool map;
    const char* written;
  };
  // The written date has a space for the T, no Z and at least three decimals: a bare "2024-03-05"
  // becomes "2024-03-05 00:00:00.000", while the six decimals of ".000123" are kept.
  const Case cases[] = {
      {R"({"cloudPrefix": "demo", "date": "2024-03-05T00:00:00.000Z", "staffShiftsMap": {"s1": {"leader": true}}})",
       2024, 3, 5, true, "2024-03-05 00:00:00.000"},
      // Late in the UTC day stays that UTC day, whatever the local zone.
      {R"({"cloudPrefix": "demo", "date": "2024-03-05T23:30:00Z", "staffShiftsMap": null})", 2024, 3, 5, false,
       "2024-03-05 23:30:00.000"},
      {R"({"cloudPrefix": "demo", "date": "2024-03-05"})", 2024, 3, 5, false, "2024-03-05 00:00:00.000"},
      {R"({"cloudPrefix": "demo", "date": "2024-03-05 10:00:00.000123"})", 2024, 3, 5, false,
       "2024-03-05 10:00:00.000123"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const auto day = ScheduleItem::fromJson(parsed(c.json), QStringLiteral("d1"));
    EXPECT_TRUE(day->isOnDay(c.year, c.month, c.day));
    // A null map and an absent one both read as an empty pointer.
    EXPECT_EQ(bool(day->staffShiftsMap), c.map);
    // The result is const, so indexing it cannot add a key: "staffShiftsMap" has to be written
    // even when the day has no map, and then as null.
    const Json written = day->toJson();
    EXPECT_EQ(written["date"], c.written);
    EXPECT_EQ(written.begin().key(), "_id");
    EXPECT_EQ(written["staffShiftsMap"].is_null(), !c.map);
  }
  const auto day = ScheduleItem::fromJson(parsed(R"({"cloudPrefix": "demo", "date": "2024-03-05",
                                                     "staffShiftsMap": {"s1": {"selected": true}}})"),
                                          QStringLiteral("d1"));
  // The map is held through a pointer, so copying the pointer alone would leave both days with one
  // map. Writing through the copy and reading the original shows they are separate.
  const auto copy = day->makeCopy();
  (*copy->staffShiftsMap)["s1"]["selected"] = false;
  EXPECT_EQ((*day->staffShiftsMap)["s1"]["selected"], true) << "a copy has a map of its own";
}

TEST(ScheduleRecords, DayWithoutTextPrefixOrDateDoesNotRead) {
  // The prefix must be present and be text, and the date must be text that parses: 20240305 fails
  // as a number, "5 March" as an unreadable date.
  const char* bad[] = {R"({"date": "2024-03-05"})", R"({"cloudPrefix": "demo", "date": 20240305})",
                       R"({"cloudPrefix": "demo", "date": "5 March"})", R"({"cloudPrefix": 1, "date": "2024-03-05"})"};
  for (const char* json : bad) EXPECT_ANY_THROW(ScheduleItem::fromJson(parsed(json), QStringLiteral("d"))) << json;
}

TEST(ScheduleRecords, ChangedCellWritesItsTenKeysInOrder) {
  // Only the two ids are set here, and the eight other fields are still written, as null.
  ScheduleChangedCell cell{QStringLiteral("d1"), QStringLiteral("s1")};
  EXPECT_EQ(cell.toJson().dump(),
            R"({"_id":"d1","staffId":"s1","organizationId":null,"startHour":null,"startMinute":null,)"
            R"("endHour":null,"endMinute":null,"leader":null,"cookingPlaceId":null,"vacation":null})");
  cell.organizationId = QStringLiteral("o1");
  cell.startHour = sales::Number(22);
  // A flag set to false has to go out as false, because null is what an unset flag looks like.
  cell.leader = false;
  cell.vacation = false;
  const Json j = cell.toJson();
  EXPECT_EQ(j["organizationId"], "o1");
  EXPECT_EQ(j["startHour"], 22);
  EXPECT_EQ(j["leader"], false);
}

TEST(HexColorTest, ReadsVenueColours) {
  struct Case {
    const char* text;
    bool colour;
    int a, r, g, b;
  };
  // Six digits get an alpha of FF, and eight carry their alpha in front. Shorter text is not
  // widened digit by digit: "fff" reads as the number 0x00000FFF, giving alpha 0, red 0, green
  // 0x0F and blue 0xFF. A leading space or "0x" is refused.
  const Case cases[] = {
      {"#ff0000", true, 0xFF, 0xFF, 0, 0},     {"ff0000", true, 0xFF, 0xFF, 0, 0},
      {"80ff0000", true, 0x80, 0xFF, 0, 0},    {"#80ff0000", true, 0x80, 0xFF, 0, 0},
      {"#2196F3", true, 0xFF, 0x21, 0x96, 0xF3}, {"802196F3", true, 0x80, 0x21, 0x96, 0xF3},
      {"fff", true, 0, 0, 0x0F, 0xFF},         {"#24AC5C", true, 0xFF, 0x24, 0xAC, 0x5C},
      {"", false, 0, 0, 0, 0},                 {"#", false, 0, 0, 0, 0},
      {"red", false, 0, 0, 0, 0},              {"#zz0000", false, 0, 0, 0, 0},
      {" ff0000", false, 0, 0, 0, 0},          {"0x12", false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto colour = HexColor::fromHex(QString::fromLatin1(c.text));
    ASSERT_EQ(colour.has_value(), c.colour);
    // The rows without a colour stop here, since reading the channels would dereference an empty
    // optional.
    if (!colour) continue;
    EXPECT_EQ(colour->alpha(), c.a);
    EXPECT_EQ(colour->red(), c.r);
    EXPECT_EQ(colour->green(), c.g);
    EXPECT_EQ(colour->blue(), c.b);
  }
}

}  // namespace
}  // namespace zelmora::testing
