// The write-off act records: reading, the written key order and date form,
// and the derived names and sums.

#include "records/egais_writeoff.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>


namespace zelmora::egais {
namespace {

// Exercises the write-off act record by itself, with no cloud and no window. JSON rows go in
// through EgaisWriteoff::fromJson and come out through toJson or one of the derived values, so a
// test holds both the input and what must become of it. The helper below lists an object's keys as
// iteration gives them; the lists it is compared with are not alphabetical, so they hold only
// while Json keeps insertion order. Reading is strict for the kinds of some fields and lenient for
// the date, and both sides of that line are pinned here.
std::vector<std::string> keysOf(const Json& o) {
  std::vector<std::string> keys;
  for (auto it = o.begin(); it != o.end(); ++it) keys.push_back(it.key());
  return keys;
}

TEST(EgaisWriteoffRecords, ReadsAndWritesInOrderWithTheDateInUtc) {
  // The row mixes what must be converted with what must pass through: 10:30 at +03:00 is 07:30 UTC
  // with the .250 kept, a numeric positionNumber becomes text, and allocatedPositions holds an
  // entry that is no map.
  const Json row{{"writeoffDate", "2026-12-13T10:30:00.250+03:00"},
                 {"cloudPrefix", "demo"},
                 {"positions", Json::array({Json{{"positionNumber", 2}, {"fullName", "Вино"}, {"quantity", 1},
                                                 {"mark", "M1"}, {"price", 850}}})},
                 {"allocatedPositions", Json::array({Json{{"sumSale", 1}}, "odd"})},
                 {"quantity", 3}};
  // The id comes as its own argument, not from the row, and toJson writes it back as "_id".
  const auto act = EgaisWriteoff::fromJson(row, QStringLiteral("w1"));
  ASSERT_TRUE(act->writeoffDate);
  const Json back = act->toJson();
  EXPECT_EQ(back["writeoffDate"], "2026-12-13T07:30:00.250Z");
  EXPECT_EQ(back["_id"], "w1");
  EXPECT_TRUE(back["status"].is_null()) << "absent values are null";
  // Unlike positions, where an entry that is no map fails the read, this list survives with the
  // "odd" text inside it.
  EXPECT_EQ(back["allocatedPositions"], row["allocatedPositions"]) << "kept as received";
  EXPECT_EQ(back["quantity"], 3);
  EXPECT_EQ(keysOf(back), (std::vector<std::string>{
                              "_id", "cloudPrefix", "organizationId", "status", "transportId", "reason", "comments",
                              "lightAlcoholProductId", "lightAlcoholProductName", "quantity", "writeoffDate",
                              "acceptedDate", "rejectedDate", "positions", "type", "error", "allocatedPositions",
                              "estimatedSumSale"}));
  EXPECT_EQ(keysOf(back["positions"][0]),
            (std::vector<std::string>{"positionNumber", "fullName", "quantity", "mark", "informF2RegId", "FARegId",
                                      "price", "saleProductName"}));
  EXPECT_EQ(back["positions"][0]["positionNumber"], "2") << "a number becomes its text";
  // A full round trip: the null values and the "2" written above must be acceptable to the reader
  // too, not only the shape first received.
  EXPECT_EQ(EgaisWriteoff::fromJson(back, QStringLiteral("w1"))->toJson(), back) << "the written form reads back";

  // A date that cannot be read is no date; the rest of the act still reads.
  for (const Json& date : {Json("13.12.2026"), Json(12), Json("")}) {
    // The cloud prefix has to be there, otherwise the read would fail for that reason and say
    // nothing about the date.
    Json odd{{"cloudPrefix", "demo"}, {"writeoffDate", date}};
    const auto read = EgaisWriteoff::fromJson(odd, std::nullopt);
    EXPECT_FALSE(read->writeoffDate) << date.dump();
    EXPECT_TRUE(read->toJson()["writeoffDate"].is_null());
  }
}

TEST(EgaisWriteoffRecords, WrongKindsFailTheRead) {
  // A row breaks one rule only: those after the first carry the cloud prefix, so the exception
  // must come from the field under test. The last row shows that the check reaches into a
  // position, where a price given as text fails as well.
  const Json bad[] = {
      Json{{"status", "Created"}},                                            // no cloud prefix
      Json{{"cloudPrefix", "demo"}, {"positions", Json::array({"M1"})}},       // a position that is no map
      Json{{"cloudPrefix", "demo"}, {"positions", Json::object()}},            // positions not a list
      Json{{"cloudPrefix", "demo"}, {"quantity", "3"}},                        // quantity as text
      Json{{"cloudPrefix", "demo"}, {"positions", Json::array({Json{{"price", "850"}}})}},
  };
  for (const Json& row : bad) EXPECT_THROW(EgaisWriteoff::fromJson(row, std::nullopt), JsonReadError) << row.dump();
  // An empty list is still a list, so it reads as an act without bottles and does not throw.
  EXPECT_TRUE(EgaisWriteoff::fromJson(Json{{"cloudPrefix", "demo"}, {"positions", Json::array()}}, std::nullopt)
                  ->positions.empty());
}

// A null name becomes a JSON null; building a Json string straight from a null pointer would be
// undefined behaviour. The default price of 100 keeps the sums easy to follow, and Json() as the
// price stands for a missing one.
Json bottle(const char* name, Json price = 100) {
  return Json{{"fullName", name ? Json(name) : Json()}, {"mark", "M"}, {"price", price}};
}

TEST(EgaisWriteoffRecords, NamesAndSums) {
  // The expected columns depend on the kind of act. A marked act takes its names and total from
  // its positions and has no beer sum or unit price; for an unmarked one the total equals the beer
  // sum. In the first case the nameless bottles still count: 4 × 100 + 250.5 = 650.5.
  struct Case {
    const char* what;
    Json row;
    // The type decides when it is given. With no type, as in the case with one allocation that is
    // no number, the product id makes the act unmarked.
    bool unmarked;
    QStringList names;
    // The allocations win if the list has entries and all their sums are numbers: 3.333 + 3.333 =
    // 6.666, shown as 6.67, while the estimate of 9 is ignored. Otherwise the estimate is used,
    // and an estimate given as text counts as none instead of failing the read.
    std::optional<double> beer;
    // Divides the sum already rounded: 6.67 / 2 = 3.335, where the raw 6.666 would give 3.333.
    std::optional<double> unit;
    std::optional<double> total;
  };
  const Json sale = "Реализация";
  const Case cases[] = {
      {"names once, first spelling, trimmed, empty ones skipped",
       Json{{"type", "marked"}, {"reason", sale},
            {"positions", Json::array({bottle(" Вино "), bottle("ВИНО"), bottle(""), bottle(nullptr), bottle("Коньяк", 250.5)})}},
       false, {"Вино", "Коньяк"}, std::nullopt, std::nullopt, 650.5},
      {"a marked sale with a price missing has no total",
       Json{{"type", "marked"}, {"reason", sale}, {"positions", Json::array({bottle("Вино"), bottle("Вино", Json())})}},
       false, {"Вино"}, std::nullopt, std::nullopt, std::nullopt},
      {"a marked act of another reason has no total",
       Json{{"type", "marked"}, {"reason", "Порча"}, {"positions", Json::array({bottle("Вино")})}},
       false, {"Вино"}, std::nullopt, std::nullopt, std::nullopt},
      {"a marked sale without bottles has no total",
       Json{{"type", "marked"}, {"reason", sale}, {"positions", Json::array()}},
       false, {}, std::nullopt, std::nullopt, std::nullopt},
      {"beer allocations summed, then rounded half away from zero",
       Json{{"type", "unmarked"}, {"reason", sale}, {"lightAlcoholProductId", "p"}, {"lightAlcoholProductName", " Пиво "},
            {"quantity", 2}, {"estimatedSumSale", 9},
            {"allocatedPositions", Json::array({Json{{"sumSale", 3.333}}, Json{{"sumSale", 3.333}}})}},
       true, {"Пиво"}, 6.67, 3.335, 6.67},
      {"one allocation without a number: the estimate",
       Json{{"reason", sale}, {"lightAlcoholProductId", "p"}, {"quantity", 4}, {"estimatedSumSale", 10},
            {"allocatedPositions", Json::array({Json{{"sumSale", 3}}, Json{{"sumSale", "3"}}})}},
       true, {}, 10, 2.5, 10},
      {"an empty allocation list: the estimate; quantity 0 has no unit price",
       Json{{"type", "unmarked"}, {"reason", sale}, {"quantity", 0}, {"estimatedSumSale", 10},
            {"allocatedPositions", Json::array()}},
       true, {}, 10, std::nullopt, 10},
      {"neither allocations nor estimate",
       Json{{"type", "unmarked"}, {"reason", sale}, {"quantity", 1}, {"estimatedSumSale", "10"}},
       true, {}, std::nullopt, std::nullopt, std::nullopt},
      {"beer of another reason shows no sum",
       Json{{"type", "unmarked"}, {"reason", "Недостача"}, {"quantity", 1}, {"estimatedSumSale", 10}},
       true, {}, std::nullopt, std::nullopt, std::nullopt},
      {"a type given wins over the product id",
       Json{{"type", "marked"}, {"lightAlcoholProductId", "p"}, {"lightAlcoholProductName", "Пиво"},
            {"positions", Json::array({bottle("Вино")})}},
       false, {"Вино"}, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Json row = c.row;
    // Added here because a row without it would not read at all; the table stays free of it.
    row["cloudPrefix"] = "demo";
    const auto act = EgaisWriteoff::fromJson(row, std::nullopt);
    EXPECT_EQ(act->unmarked(), c.unmarked);
    EXPECT_EQ(act->productNames(), c.names);
    EXPECT_EQ(act->beerSaleAmount(), c.beer);
    // Stops this test before the dereference below if only one side has a value.
    ASSERT_EQ(act->beerUnitPrice().has_value(), c.unit.has_value());
    if (c.unit) {
      // The price is the result of a division, so it is compared within a few units in the last
      // place instead of bit for bit.
      EXPECT_DOUBLE_EQ(*act->beerUnitPrice(), *c.unit);
    }
    EXPECT_EQ(act->saleTotal(), c.total);
  }
}

TEST(EgaisWriteoffRecords, TextFormsAndTheUtcMillisecondText) {
  const auto act = EgaisWriteoff::fromJson(
      Json{{"cloudPrefix", "demo"}, {"status", "Accepted"}, {"transportId", "T-1"},
           {"writeoffDate", "2026-01-02T03:04:05Z"},
           {"positions", Json::array({Json{{"positionNumber", "3"}, {"fullName", "Вино"}, {"quantity", 1}}})}},
      QStringLiteral("w9"));
  // The source date has whole seconds, yet the text carries three millisecond digits, the same
  // form as in the written JSON.
  EXPECT_EQ(act->toString(), QStringLiteral("w9 (status: Accepted, writeoffDate: 2026-01-02T03:04:05.000Z, transportId: T-1)"));
  EXPECT_EQ(act->positions[0].toString(), QStringLiteral("№3. Вино (quantity: 1)"));
  // The last argument is 999 microseconds; rounding would give .001.
  EXPECT_EQ(egaisUtcMillisText(DateTime::utc(2026, 12, 13, 7, 30, 0, 0, 999)), QStringLiteral("2026-12-13T07:30:00.000Z"))
      << "microseconds are cut, never rounded up";
}

}  // namespace
}  // namespace zelmora::egais
