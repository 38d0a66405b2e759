// The waybill records: kinds, the "any value" members, the mark sets and
// their text forms; and the day-time functions of an organization's zone.

#include "records/egais_ttn.h"
#include "utils/egais_date.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zelmora::egais {
namespace {

// The number and quantity are given as JSON numbers and the price as text, so reading has to bring
// them to one kind. A null argument leaves the informF2 key out altogether, which differs from
// storing a null under it.
Json position(Json f2) {
  Json p{{"positionNumber", 3}, {"fullName", "Вино"}, {"quantity", 6}, {"price", "100.5"}};
  if (!f2.is_null()) p["informF2"] = std::move(f2);
  return p;
}

TEST(EgaisRecords, ReadsKindsAndKeepsForeignValues) {
  // The values are of unexpected kinds on purpose: demo is the text "true", the supplier is a
  // plain text, and transport is a free map. The second position has no number, a fractional
  // quantity and a numeric vCode.
  const Json row{{"cloudPrefix", "demo"},
                 {"status", "Created"},
                 {"demo", "true"},
                 {"shipper", "ООО Ромашка"},
                 {"transport", Json{{"car", "A123"}, {"n", 1}}},
                 {"positions", Json::array({position(Json()), Json{{"quantity", 2.5}, {"vCode", 261}}})}};
  // The row carries no id; it is handed in separately and comes out as "_id" when the record is
  // written back.
  const auto ttn = EgaisTTN::fromJson(row, QStringLiteral("t1"));
  EXPECT_EQ(ttn->id, QStringLiteral("t1"));
  EXPECT_FALSE(ttn->demo) << "only the boolean true is a demo waybill";
  EXPECT_FALSE(ttn->shipperName()) << "a supplier given as text names nobody";
  ASSERT_EQ(ttn->positions.size(), 2u);
  EXPECT_EQ(ttn->positions[0].positionNumber, QStringLiteral("3"));
  // Numbers are turned into text in their short form, 6 as "6" and not "6.0", while 2.5 keeps its
  // fraction.
  EXPECT_EQ(ttn->positions[0].quantity, QStringLiteral("6"));
  EXPECT_EQ(ttn->positions[1].positionNumber, QString()) << "absent number: the empty text";
  EXPECT_EQ(ttn->positions[1].quantity, QStringLiteral("2.5"));
  EXPECT_EQ(ttn->positions[1].vCode, QStringLiteral("261"));
  const Json back = ttn->toJson();
  // A value the record does not interpret comes back unchanged, including the kinds of its
  // members.
  EXPECT_EQ(back["transport"], row["transport"]);
  std::vector<std::string> keys;
  for (auto it = back.begin(); it != back.end(); ++it) keys.push_back(it.key());
  // The list includes keys the row never had, such as "error" and "wbRegId": absent fields are
  // written too. The comparison covers their order, so a new or moved field has to be entered here
  // at its place.
  const std::vector<std::string> order{"_id", "cloudPrefix", "organizationId", "status", "demo", "error",
                                       "operationType", "acceptanceNote", "ttnId", "ttnNumber", "wbRegId",
                                       "egaisFixNumber", "createdDate", "shippingDate", "shipper", "consignee",
                                       "transport", "positions"};
  EXPECT_EQ(keys, order);
  // Read back, the record is the same.
  EXPECT_EQ(EgaisTTN::fromJson(back, ttn->id)->toJson(), back);
}

TEST(EgaisRecords, WrongKindsFailTheRead) {
  const Json base{{"cloudPrefix", "demo"}};
  struct Case {
    const char* what;
    Json row;
  };
  // Tolerance depends on the field: a numeric quantity is converted, but a numeric fullName or a
  // textual writtenOffQuantity throws. One bad position fails the whole waybill, not just that
  // position.
  const Case cases[] = {
      {"no cloud prefix", Json{{"status", "Created"}}},
      {"cloud prefix of another kind", Json{{"cloudPrefix", 5}}},
      {"status of another kind", Json{{"cloudPrefix", "demo"}, {"status", 3}}},
      {"a position that is no map", Json{{"cloudPrefix", "demo"}, {"positions", Json::array({1})}}},
      {"positions that are no list", Json{{"cloudPrefix", "demo"}, {"positions", "x"}}},
      {"a text field of a position", Json{{"cloudPrefix", "demo"}, {"positions", Json::array({Json{{"fullName", 1}}})}}},
      {"a count of a position", Json{{"cloudPrefix", "demo"}, {"positions", Json::array({Json{{"writtenOffQuantity", "3"}}})}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(EgaisTTN::fromJson(c.row, std::nullopt), std::exception);
  }
  // A null list of positions is accepted, in contrast to the text "x" above.
  EXPECT_NO_THROW(EgaisTTN::fromJson(Json{{"cloudPrefix", "demo"}, {"positions", nullptr}}, std::nullopt));
}

TEST(EgaisRecords, MarkSetsAndFullScan) {
  struct Case {
    const char* what;
    Json informF2;
    std::vector<const char*> marks;
    bool fullyScanned;
  };
  // Without usable marks there is nothing left to scan, so the position counts as fully scanned.
  // In the list with odd elements the number, the null, the empty text and the second B are
  // dropped, leaving B, A in order of first appearance. The foreign X among the validated marks
  // neither helps nor harms: what matters is that A and B are both there.
  const Case cases[] = {
      {"no informF2", Json(), {}, true},
      {"informF2 not a map", Json::array({"A"}), {}, true},
      {"marks not a list", Json{{"marks", "A"}}, {}, true},
      {"odd elements dropped, duplicates once", Json{{"marks", Json::array({"B", 1, nullptr, "", "A", "B"})}}, {"B", "A"}, false},
      {"every mark validated", Json{{"marks", Json::array({"A", "B"})}, {"validatedMarks", Json::array({"B", "X", "A"})}}, {"A", "B"}, true},
      {"one missing", Json{{"marks", Json::array({"A", "B"})}, {"validatedMarks", Json::array({"A"})}}, {"A", "B"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const EgaisTTNPosition p = EgaisTTNPosition::fromJson(position(c.informF2));
    std::vector<QString> expected;
    for (const char* m : c.marks) expected.push_back(QString::fromUtf8(m));
    EXPECT_EQ(p.marks("marks").items(), expected);
    EXPECT_EQ(p.fullyScanned(), c.fullyScanned);
  }
}

TEST(EgaisRecords, TextForms) {
  const auto ttn = EgaisTTN::fromJson(Json{{"cloudPrefix", "demo"}, {"ttnNumber", "12"}, {"positions", Json::array({position(Json())})}},
                                      QStringLiteral("t1"));
  // A missing wbRegId is printed as the word null, so the text form keeps its shape.
  EXPECT_EQ(ttn->toString(), QStringLiteral("t1 (ttnNumber: 12, wbRegId: null)"));
  EXPECT_EQ(ttn->positions[0].toString(), QStringLiteral("№3. Вино (quantity: 6, price: 100.5)"));
}

TEST(EgaisDates, WallTimeAndInstantOverTheZoneDatabase) {
  // A wall time is a local date-time whose fields are the wall clock's.
  const DateTime wall = DateTime::local(2024, 3, 5, 2, 30, 45, 123);
  EXPECT_EQ(egaisDateInstant(wall, QString()), DateTime::utc(2024, 3, 5, 2, 30)) << "empty zone: UTC, seconds dropped";
  const DateTime instant = DateTime::utc(2024, 7, 1, 10, 15, 59, 900);
  struct Case {
    const char* zone;
    int hour;
    int minute;
  };
  // The offsets in July are +3 for Moscow, +5:30 for Kolkata and -4 for New York in summer time,
  // which turns 10:15 into 13:15, 15:45 and 06:15. An empty or unknown zone leaves the time in
  // UTC.
  const Case cases[] = {{"", 10, 15}, {"Nowhere/Atlantis", 10, 15}, {"Europe/Moscow", 13, 15}, {"Asia/Kolkata", 15, 45},
                        {"America/New_York", 6, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    const DateTime w = egaisWallTime(instant, QString::fromLatin1(c.zone));
    EXPECT_EQ(w.hour(), c.hour);
    EXPECT_EQ(w.minute(), c.minute);
    EXPECT_EQ(w.second(), 59);
    EXPECT_EQ(w.millisecond(), 0) << "fractions dropped";
    // The way back also drops the seconds, so 10:15:59.900 returns as 10:15:00. The round trip is
    // exact to the minute.
    EXPECT_EQ(egaisDateInstant(w, QString::fromLatin1(c.zone)), DateTime::utc(2024, 7, 1, 10, 15)) << "round trip";
  }
  // Berlin skips 02:00-03:00 on 31 March 2024 and repeats 02:00-03:00 on 27 October.
  const QString berlin = QStringLiteral("Europe/Berlin");
  // The offset before the change is +1, so 02:30 becomes 01:30 UTC, which the clocks in Berlin
  // show as 03:30.
  EXPECT_EQ(egaisDateInstant(DateTime::local(2024, 3, 31, 2, 30), berlin), DateTime::utc(2024, 3, 31, 1, 30))
      << "a skipped wall time reads with the offset before the change (03:30 summer time)";
  // The first 02:30 still has the summer offset of +2 and gives 00:30 UTC; the second one, at +1,
  // would give 01:30.
  EXPECT_EQ(egaisDateInstant(DateTime::local(2024, 10, 27, 2, 30), berlin), DateTime::utc(2024, 10, 27, 0, 30))
      << "a repeated wall time is its first occurrence";
}

}  // namespace
}  // namespace zelmora::egais
