// The timeline's minutes, lanes, rows, slot rules and opening offsets, read
// on a Moscow venue's clock whatever the machine's zone.

#include "services/reservations/reservation_timeline_layout.h"

#include "records/reservation.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace zelmora;
using namespace zelmora::reservations;

namespace timeline_cases {

const QString moscow = QStringLiteral("Europe/Moscow");
const QDate day(2024, 3, 5);
// Built from the two constants above, so it must stay below them: namespace-scope objects of one
// file are initialised in order of definition.
const VenueDay venue{day, moscow};

// A venue wall-clock time of `day` (+ days) as the UTC instant the record holds.
DateTime at(int hour, int minute = 0, int days = 0) {
  // The date moves before the zone shift, so at(0, 0, 1) is the midnight that ends the day and
  // at(22, 0, -1) the evening before.
  const QDate d = day.addDays(days);
  return DateTime::utc(d.year(), d.month(), d.day(), hour, minute).addSeconds(-3 * 3600);
}

// A null table gives a record without a table, and a missing end a null endDateTime. The defaults
// make a confirmed reservation at t1 of org.
std::shared_ptr<sales::Reservation> make(const char* id, DateTime start, std::optional<DateTime> end,
                                         const char* table = "t1", const char* type = "reservation",
                                         const char* status = "confirmed", const char* org = "org") {
  Json j = Json::object();
  j["organizationId"] = org;
  j["type"] = type;
  j["status"] = status;
  j["startDateTime"] = u8(start.toIso8601());
  j["endDateTime"] = end ? Json(u8(end->toIso8601())) : Json(nullptr);
  j["tableId"] = table ? Json(table) : Json(nullptr);
  return sales::Reservation::fromJson(j, QString::fromLatin1(id));
}

std::shared_ptr<sales::GuestTable> table(const char* id, const char* name, const char* hall = "h1",
                                         const char* org = "org") {
  auto t = std::make_shared<sales::GuestTable>();
  t->id = QString::fromLatin1(id);
  t->name = QString::fromUtf8(name);
  t->hallId = hall ? std::optional<QString>(QString::fromLatin1(hall)) : std::nullopt;
  t->organizationId = QString::fromLatin1(org);
  return t;
}

std::shared_ptr<sales::GuestHall> hall(const char* id, const char* name) {
  auto h = std::make_shared<sales::GuestHall>();
  h->id = QString::fromLatin1(id);
  h->name = QString::fromUtf8(name);
  return h;
}

// The machine's zone for one test: a terminal far from its venue.
class MachineZone {
 public:
  explicit MachineZone(const char* zone) {
    // The value is copied into _old before setenv runs, since the pointer from getenv may not
    // survive the change.
    const char* old = std::getenv("TZ");
    if (old) _old = old;
    // Tells an unset TZ from an empty one, so the destructor can remove the variable instead of
    // leaving an empty value, which the C library does not treat as unset.
    _had = old != nullptr;
    setenv("TZ", zone, 1);
    // Makes the C library read the new TZ at once; without it local times could keep following the
    // old zone.
    tzset();
  }
  ~MachineZone() {
    if (_had) setenv("TZ", _old.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::string _old;
  bool _had = false;
};

}  // namespace timeline_cases

using namespace timeline_cases;

// The record holds UTC; the timeline reads the venue's clock: a Moscow 19:00
// sits at 19:00 on a terminal in Los Angeles too.
TEST(TimelineMinutes, AreTheVenuesAndClampToTheDay) {
  // Needs a name: a temporary would restore the old zone at the end of this statement.
  const MachineZone zone("America/Los_Angeles");
  struct Case {
    const char* what;
    DateTime start;
    std::optional<DateTime> end;
    int startMinute, endMinute;
  } cases[] = {
      {"19:00-21:00 of the venue", at(19), at(21), 1140, 1260},
      {"began the evening before", at(22, 0, -1), at(1, 30), 0, 90},
      {"ends after midnight", at(23), at(1, 0, 1), 1380, 1440},
      {"23:30 to 23:30 the next day", at(23, 30), at(23, 30, 1), 1410, 1440},
      {"ends exactly at midnight", at(22), at(0, 0, 1), 1320, 1440},
      {"no end", at(10, 15), std::nullopt, 615, 615},
  };
  // Minutes count from the venue's midnight and are cut to 0..1440. 19:00 in Moscow is 16:00 UTC
  // and 08:00 in Los Angeles, yet must give 19 * 60 = 1140. 22:00 the day before becomes 0, 01:00
  // the day after becomes 1440, and a missing end repeats the start.
  for (const Case& c : cases) {
    const auto r = make("r", c.start, c.end);
    EXPECT_EQ(timelineStartMinute(*r, venue), c.startMinute) << c.what;
    EXPECT_EQ(timelineEndMinute(*r, venue), c.endMinute) << c.what;
  }
}

TEST(TimelineLanes, OverlapsOpenLanesOrdersKeepSixteenMinutesAndNoLaneRunsPastTheCap) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> minutes;  // start, end
    bool orders;
    std::vector<int> lanes;
  } cases[] = {
      {"back to back share a lane", {{600, 720}, {720, 780}}, false, {0, 0}},
      {"10:00-12:00 and 11:30-13:00 take two", {{600, 720}, {690, 780}}, false, {0, 1}},
      {"orders at 10:00 and 10:10 take two; 10:16 shares the first", {{600, 600}, {610, 610}, {616, 616}}, true, {0, 1, 0}},
      {"no end keeps one minute", {{600, 600}, {600, 600}, {601, 601}}, false, {0, 1, 0}},
  };
  // A block takes the lowest lane free at its start, and an end equal to the next start counts as
  // free. An order at 600 holds lane 0 to 616, so 610 opens lane 1 and 616 returns to lane 0.
  // Without an end a plain block holds one minute, so 601 may reuse what 600 took.
  for (const Case& c : cases) {
    std::vector<TimelineBlock> blocks;
    for (auto [s, e] : c.minutes) {
      TimelineBlock b;
      b.startMinute = s;
      b.endMinute = e;
      b.order = c.orders;
      blocks.push_back(b);
    }
    // Writes the lane into the blocks themselves and returns how many lanes were used, hence the
    // highest lane + 1.
    const int count = packTimelineLanes(blocks);
    std::vector<int> got;
    for (const auto& b : blocks) got.push_back(b.lane);
    EXPECT_EQ(got, c.lanes) << c.what;
    EXPECT_EQ(count, *std::max_element(c.lanes.begin(), c.lanes.end()) + 1) << c.what;
  }

  // An order at 23:55 holds its lane to 1451; a second at 23:59 cannot share it, one after the cap could.
  std::vector<TimelineBlock> late(3);
  late[0].startMinute = late[0].endMinute = 1435;
  late[1].startMinute = late[1].endMinute = 1439;
  // Minute 1440 is the end of the day. The holds are not cut there: if they were, midnight would
  // find lane 0 free again.
  late[2].startMinute = late[2].endMinute = 1440;
  for (auto& b : late) b.order = true;
  packTimelineLanes(late);
  EXPECT_EQ(late[1].lane, 1) << "23:55 keeps its lane until 1451";
  EXPECT_EQ(late[2].lane, 2) << "23:59 holds its lane to 1455: midnight takes a third";

  // Widths: at least a pixel, never past the day's end; an order is a 24-pixel marker centred on its start.
  TimelineBlock none;
  none.startMinute = none.endMinute = 600;
  placeTimelineBlock(none);
  EXPECT_DOUBLE_EQ(none.width, 1.0);
  TimelineBlock order;
  order.order = true;
  order.startMinute = order.endMinute = 1435;
  placeTimelineBlock(order);
  // At 1.5 pixels a minute 23:55 lies at 2152.5, so the marker runs from 2140.5 to 2164.5. It
  // keeps its full width although the day ends at 2160.
  EXPECT_DOUBLE_EQ(order.left, 1435 * 1.5 - 12);
  EXPECT_DOUBLE_EQ(order.width, 24.0);
}

TEST(TimelineRows, OrderOfRowsLabelsAndTheirHeights) {
  const std::vector<std::shared_ptr<sales::GuestTable>> tables = {
      table("t10", "10"), table("t2", "2"), table("tB", "Бар", "h2"), table("t9", "9"), table("tX", "3", "h1", "other"),
      table("tEmpty", "1")};
  const std::vector<std::shared_ptr<sales::GuestHall>> halls = {hall("h1", "Зал"), hall("h2", "Веранда")};
  TimelineRowsInput in;
  in.day = venue;
  in.organizationId = QStringLiteral("org");
  in.tables = &tables;
  in.halls = &halls;
  in.ordersLabel = QStringLiteral("Заказы");
  in.noTableLabel = QStringLiteral("Без стола");
  in.reservations = {
      make("a", at(10), at(12), "t10"),  make("b", at(11, 30), at(13), "t10"), make("c", at(18), at(20), "t2"),
      make("d", at(23, 55), std::nullopt, "t2", "order"), make("e", at(9), at(10), nullptr),
      make("f", at(12), at(13), "tB"),   make("g", at(14), at(15), "t9"),
  };
  const auto rows = buildTimelineRows(in);
  QStringList labels;
  for (const auto& r : rows) labels << r.label;
  // Full rows first by hall name ("" for orders < "Веранда" < "Зал"), numbers as numbers; the keyless row last; then empty rows.
  EXPECT_EQ(labels.join(u','), u"Заказы,Бар,2,9,10,Без стола,1"_qs);
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_TRUE(rows[0].ordersRow);
  EXPECT_EQ(rows[4].lanes, 2) << "11:30-13:00 overlaps 10:00-12:00";
  // Two lanes make the row 80 high, and the next row starts right where it ends.
  EXPECT_DOUBLE_EQ(rows[4].height, 80.0);
  EXPECT_DOUBLE_EQ(rows[5].top, rows[4].top + 80.0);
  EXPECT_TRUE(rows[5].noTableRow);
  EXPECT_FALSE(rows[5].key.has_value());
  EXPECT_EQ(rows[1].hallName, u"Веранда"_qs);
  // The 23:55 order lies in the orders' row, not at its table.
  ASSERT_EQ(rows[0].blocks.size(), 1u);
  EXPECT_EQ(rows[0].blocks[0].startMinute, 1435);
  EXPECT_EQ(rows[2].blocks.size(), 1u);
  // The table of another organization gets no row; "2" holds a reservation but the order went to the orders' row.
  for (const auto& r : rows) EXPECT_NE(r.label, u"3"_qs);
}

TEST(TimelineRows, LabelsCompareAsNumbersOnlyWhenBothAre) {
  EXPECT_TRUE(timelineLabelLess(u"2"_qs, u"10"_qs));
  EXPECT_FALSE(timelineLabelLess(u"10"_qs, u"2"_qs));
  EXPECT_TRUE(timelineLabelLess(u"10"_qs, u"2a"_qs)) << "as text when one is not a number";
  // Latin letters have lower code units than Cyrillic ones; no language's collation is applied.
  EXPECT_TRUE(timelineLabelLess(u"VIP"_qs, u"Бар"_qs)) << "by code units";
}

TEST(TimelineSlots, LongPressTapsNarrowingAndTheOverlapTest) {
  const auto t1 = table("t1", "1");
  const auto t2 = table("t2", "2");
  const std::vector<std::shared_ptr<sales::Reservation>> loaded = {
      make("busy", at(14), at(15), "t1", "reservation", "cancelled"),  // cancelled still counts
      make("open", at(20), std::nullopt, "t1"),                        // no end: one minute
      make("elsewhere", at(16), at(17), "t1", "reservation", "confirmed", "other"),
  };
  // extend false stands for a long press, which starts a selection of one hour; true stands for a
  // tap, which changes an existing one.
  auto pick = [&](const std::optional<TimelineSlot>& cur, const std::shared_ptr<sales::GuestTable>& t, int hour,
                  bool extend) { return pickTimelineSlot(cur, t, at(hour), extend, loaded, moscow); };
  auto hours = [](const std::optional<TimelineSlot>& s) {
    return s ? QStringLiteral("%1-%2").arg((s->start.addSeconds(3 * 3600)).hour()).arg((s->end.addSeconds(3 * 3600)).hour())
             : QStringLiteral("none");
  };

  auto s = pick(std::nullopt, t1, 10, false);
  ASSERT_TRUE(s.changed);
  EXPECT_EQ(hours(s.selection), u"10-11"_qs);
  EXPECT_FALSE(pick(std::nullopt, t1, 10, true).changed) << "a tap without a selection does nothing";
  s = pick(s.selection, t1, 12, true);
  EXPECT_EQ(hours(s.selection), u"10-13"_qs) << "a tap widens over the hours between";
  // Kept apart from s: pick returns a new selection instead of changing its argument, so the
  // checks on it below start from 10-13.
  const auto three = s.selection;
  EXPECT_FALSE(pick(three, t1, 11, true).changed) << "the middle hour does nothing";
  EXPECT_FALSE(pick(three, t2, 13, true).changed) << "another table leaves it";
  EXPECT_FALSE(pickTimelineSlot(three, t1, at(12, 0, 1), true, loaded, moscow).changed) << "another day leaves it";
  // Tapping the first or last hour of several cuts it off; an inner hour cannot go, as that would
  // split the selection.
  EXPECT_EQ(hours(pick(three, t1, 10, true).selection), u"11-13"_qs);
  EXPECT_EQ(hours(pick(three, t1, 12, true).selection), u"10-12"_qs);
  const auto one = pick(std::nullopt, t1, 10, false).selection;
  const auto cleared = pick(one, t1, 10, true);
  // changed separates this from a refusal: here the selection went away, whereas a refused tap
  // reports no change.
  EXPECT_TRUE(cleared.changed);
  EXPECT_FALSE(cleared.selection.has_value()) << "the only hour tapped again clears it";

  // Refused: the cancelled 14:00 by a long press and by a widening tap; the endless 20:00 for its first minute.
  EXPECT_FALSE(pick(std::nullopt, t1, 14, false).changed);
  // The widened span is tested as a whole, 10:00 to 16:00, and refused rather than cut short at
  // 14:00.
  EXPECT_FALSE(pick(three, t1, 15, true).changed) << "10-16 would cover 14:00";
  EXPECT_EQ(hours(pick(three, t1, 13, true).selection), u"10-14"_qs) << "up to the reservation is free";
  EXPECT_FALSE(pick(std::nullopt, t1, 20, false).changed);
  // open has no end and blocks only 20:00 to 20:01, so the next hour is free.
  EXPECT_TRUE(pick(std::nullopt, t1, 21, false).changed);
  EXPECT_TRUE(pick(std::nullopt, t1, 16, false).changed) << "another organization's reservation does not count";
}

TEST(TimelineOffsets, OpeningHourCentringAndTheHourUnderTheFinger) {
  // An hour is 60 * 1.5 = 90 pixels, so 09:00 lies at 810.
  EXPECT_DOUBLE_EQ(initialTimelineOffset({}, venue), 810.0) << "09:00 without reservations";
  // The earliest start wins whatever its place in the list, and is rounded down to its hour: 18:45
  // gives 18 * 90 = 1620, not 1687.5.
  EXPECT_DOUBLE_EQ(initialTimelineOffset({make("a", at(20), at(21)), make("b", at(18, 45), at(20))}, venue), 1620.0);
  EXPECT_DOUBLE_EQ(initialTimelineOffset({make("a", at(23, 0, -1), at(2))}, venue), 0.0);

  EXPECT_DOUBLE_EQ(*currentTimePosition(at(12, 30), venue), 12.5 * 90);
  EXPECT_FALSE(currentTimePosition(at(0, 30, 1), venue).has_value()) << "another venue day";
  // Position less half the visible width, 1125 - 500 = 625, then held between 0 and the largest
  // offset, here 2160 - 1000 = 1160. The next two would otherwise give -482 and 1651.
  EXPECT_DOUBLE_EQ(centredTimelineOffset(12.5 * 90, 1000, 1160), 625.0);
  EXPECT_DOUBLE_EQ(centredTimelineOffset(0.2 * 90, 1000, 1160), 0.0) << "clamped near midnight";
  EXPECT_DOUBLE_EQ(centredTimelineOffset(23.9 * 90, 1000, 1160), 1160.0);

  EXPECT_EQ(timelineHourAt(-5), 0);
  EXPECT_EQ(timelineHourAt(89.9), 0);
  EXPECT_EQ(timelineHourAt(90), 1);
  // 5000 / 90 would be hour 55; positions past the day's end stay at 23, and negative ones at 0.
  EXPECT_EQ(timelineHourAt(5000), 23);
}
