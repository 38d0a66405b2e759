// The list's period choice, the merge of a page into what is shown, the day
// headers and the grouping of the timelines by venue day and organization.

#include "services/reservations/reservation_list_rules.h"

#include "records/reservation.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace zelmora;
using namespace zelmora::reservations;

namespace list_rules_cases {

// The timeline test gives every organization this zone, and it must agree with the fixed three
// hours msk() subtracts. Moscow keeps UTC+3 throughout 2024, so no daylight-saving step comes
// between them.
const QString listZone = QStringLiteral("Europe/Moscow");

// A Moscow wall-clock time as the UTC instant.
DateTime msk(int y, int mo, int d, int h, int mi = 0) { return DateTime::utc(y, mo, d, h, mi).addSeconds(-3 * 3600); }

// Goes through fromJson, so the dates reach the record as ISO text. The id travels outside the
// JSON and doubles as the guest name; a missing end becomes an explicit null.
std::shared_ptr<sales::Reservation> listReservation(const char* id, DateTime start, std::optional<DateTime> end,
                                         const char* org = "A", const char* type = "reservation") {
  Json j = Json::object();
  j["organizationId"] = org;
  j["type"] = type;
  j["status"] = "confirmed";
  j["startDateTime"] = u8(start.toIso8601());
  j["endDateTime"] = end ? Json(u8(end->toIso8601())) : Json(nullptr);
  j["guestName"] = id;
  return sales::Reservation::fromJson(j, QString::fromLatin1(id));
}

QStringList ids(const std::vector<std::shared_ptr<sales::Reservation>>& list) {
  QStringList out;
  for (const auto& r : list) out << *r->id;
  return out;
}

// Writes a group as day/organization:ids, e.g. 07/A:late+long. A group without reservations still
// shows as 05/A: while no groups at all give an empty string, so the two outcomes can be told
// apart.
QString describe(const std::vector<TimelineGroup>& groups) {
  QStringList out;
  for (const auto& g : groups) out << g.day.toString(u"dd"_qs) + u'/' + g.organizationId + u':' + ids(g.reservations).join(u'+');
  return out.join(u' ');
}

}  // namespace list_rules_cases

using namespace list_rules_cases;

// The period counts only on the tab and the range only in the archive: tab period 0 stays today
// even with range 2, and archive range 0 stays today even with period 2. An unknown tab period
// such as 7 falls back to today. Dates come back only for the archive's range 2.
TEST(ReservationsListRules, PeriodsOfTheTabAndOfTheArchiveBar) {
  const DateTime begin = DateTime::local(2024, 3, 1);
  // The last millisecond of the 3rd must still give 2024-03-03, so the end date names the last
  // chosen day.
  const DateTime end = DateTime::local(2024, 3, 3, 23, 59, 59, 999);
  struct Case {
    bool archive;
    int period, range;
    const char* text;
    const char* from;
    const char* to;
  } cases[] = {
      {false, 0, 2, "today", nullptr, nullptr},      {false, 1, 0, "tomorrow", nullptr, nullptr},
      {false, 2, 0, "future", nullptr, nullptr},     {false, 7, 0, "today", nullptr, nullptr},
      {true, 2, 0, "today", nullptr, nullptr},       {true, 0, 1, "yesterday", nullptr, nullptr},
      {true, 0, 2, "range", "2024-03-01", "2024-03-03"},
  };
  for (const Case& c : cases) {
    const ListPeriod p = reservationsListPeriod(c.archive, c.period, c.range, begin, end);
    EXPECT_EQ(p.period, QString::fromLatin1(c.text)) << c.archive << c.period << c.range;
    EXPECT_EQ(p.startDate, c.from ? std::optional<QString>(QString::fromLatin1(c.from)) : std::nullopt);
    EXPECT_EQ(p.endDate, c.to ? std::optional<QString>(QString::fromLatin1(c.to)) : std::nullopt);
  }
  EXPECT_TRUE(reservationsListShowsDayHeaders(false, 2, 0));
  EXPECT_FALSE(reservationsListShowsDayHeaders(false, 0, 2));
  EXPECT_TRUE(reservationsListShowsDayHeaders(true, 0, 2));
  EXPECT_FALSE(reservationsListShowsDayHeaders(true, 2, 1)) << "the archive without a chosen range has no headers";
}

TEST(ReservationsListRules, APageMergesByIdAndSortsByStart) {
  const auto a = listReservation("a", msk(2024, 3, 5, 12), std::nullopt);
  const auto b = listReservation("b", msk(2024, 3, 5, 10), std::nullopt);
  const auto c = listReservation("c", msk(2024, 3, 5, 11), std::nullopt);
  const auto newerA = listReservation("a", msk(2024, 3, 5, 9), std::nullopt);
  const auto merged = mergeReservations({a, b}, {c, newerA}, false);
  // newerA starts at 09:00, ahead of b at 10:00 and c at 11:00. Had the shown 12:00 record
  // survived, a would come last.
  EXPECT_EQ(ids(merged).join(u','), u"a,b,c"_qs);
  // Compares pointers: the merged list holds the page's own object, not a copy of its fields.
  EXPECT_EQ(merged[0], newerA) << "the page's record replaces the shown one, and sorts by its own start";
  EXPECT_EQ(ids(mergeReservations({}, {a, b, c}, true)).join(u','), u"a,c,b"_qs) << "latest first in the archive";
}

TEST(ReservationsListRules, DayHeadersInTheInterfaceLanguage) {
  EXPECT_EQ(reservationsDayHeader(QDate(2024, 3, 5), u"ru"_qs), u"5 марта 2024, вторник"_qs);
  EXPECT_EQ(reservationsDayHeader(QDate(2024, 3, 5), u"en"_qs), u"5 March 2024, Tuesday"_qs);
}

TEST(ReservationsListRules, TimelinesByDayAndOrganization) {
  // endDate is exclusive: the 5th to the 6th is one day.
  const Json oneDay = Json::parse(R"({"A":{"startDate":"2024-03-05","endDate":"2024-03-06"},
                                      "B":{"startDate":"2024-03-05","endDate":"2024-03-06"},
                                      "C":{"startDate":"2024-03-05","endDate":"2024-03-06"}})");
  const Json future = Json::parse(R"({"A":{"startDate":"2024-03-07","endDate":null}})");
  // The input only points at the list and the ranges, so both must outlive the groupTimelines
  // call.
  auto group = [&](const std::vector<std::shared_ptr<sales::Reservation>>& list, const Json* ranges,
                   const char* search = "", bool archive = false) {
    TimelineGroupsInput in;
    in.reservations = &list;
    in.dateRanges = ranges;
    in.searchText = QString::fromUtf8(search);
    in.archive = archive;
    // C has a range like A and B but no tables, which is why no 05/C: appears below.
    in.hasTables = [](const QString& org) { return org != u"C"_qs; };
    in.zoneOf = [](const QString&) { return std::optional<QString>(listZone); };
    return describe(groupTimelines(in));
  };

  const std::vector<std::shared_ptr<sales::Reservation>> none;
  EXPECT_EQ(group(none, &oneDay), u"05/A: 05/B:"_qs) << "a one-day range of a venue with tables shows its timeline";
  EXPECT_EQ(group(none, &oneDay, "  "), u"05/A: 05/B:"_qs) << "blanks are no search";
  EXPECT_EQ(group(none, &oneDay, "Ив"), u""_qs) << "not while a search is typed";
  EXPECT_EQ(group(none, nullptr), u""_qs) << "without date ranges no empty timelines";

  // Future: 23:00-01:00 lies on two days, one ending at midnight only on its first; an earlier start begins at the range.
  const std::vector<std::shared_ptr<sales::Reservation>> list = {
      listReservation("late", msk(2024, 3, 7, 23), msk(2024, 3, 8, 1)),
      listReservation("midnight", msk(2024, 3, 8, 22), msk(2024, 3, 9, 0)),
      listReservation("b", msk(2024, 3, 8, 12), msk(2024, 3, 8, 13), "B"),
      listReservation("long", msk(2024, 3, 6, 10), msk(2024, 3, 7, 12)),
  };
  // late touches the 7th and the 8th; long, begun on the 6th, appears only from the range's first
  // day. B has no entry in the ranges, yet its reservation opens a group. late stands before long,
  // as in the input, although it starts later.
  EXPECT_EQ(group(list, &future), u"07/A:late+long 08/A:late+midnight 08/B:b"_qs);
  // Only the days turn round: on the 8th A still precedes B, and reservations inside a group keep
  // their order.
  EXPECT_EQ(group(list, &future, "", true), u"08/A:late+midnight 08/B:b 07/A:late+long"_qs) << "latest day first in the archive";

  // A bounded range stops the spreading at its end (exclusive).
  const Json seventh = Json::parse(R"({"A":{"startDate":"2024-03-07","endDate":"2024-03-08"}})");
  const std::vector<std::shared_ptr<sales::Reservation>> one = {listReservation("late", msk(2024, 3, 7, 23), msk(2024, 3, 8, 1))};
  // late runs to 01:00 on the 8th, but the range ends before that day, so no 08/A follows.
  EXPECT_EQ(group(one, &seventh), u"07/A:late"_qs);
}
