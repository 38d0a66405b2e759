/*
 * Checks how a write-off record is read from a cloud row, written back as JSON and created new.
 * One complete row serves as the base: the writer test expects it back unchanged, and the reader
 * test alters a fresh copy per case to see which rows are refused. The creation test swaps the
 * clock for a fixed one, so that the generated name can be matched up to its random part.
 */
#include "records/writeoff.h"

#include "utils/clock.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace zelmora::testing {
namespace {

using stock::Writeoff;

// The keys stand in the order toJson() writes them, because one test compares the text of this row
// with the text written back. Moving a key here would break that comparison even though the values
// stayed the same.
Json fullRow() {
  return Json::parse(R"({"_id":"w1","cloudPrefix":"demo","items":[{"itemName":"Томаты","amount":2.5}],
    "organizationId":"org","warehouseId":"wh","losses":150,"imageLink":"https://s/x.jpg","comments":"мятые",
    "createdDateTime":"2024-03-05T09:30:00.000Z","staffName":"Анна","staffId":"s1","category":"c1",
    "writeoffTechnicalName":"demo_u_1"})");
}

TEST(WriteoffRecord, WritesAllThirteenKeysInOrderWithNullsAndTheDateInUtc) {
  Writeoff w;
  w.cloudPrefix = QStringLiteral("demo");
  w.organizationId = QStringLiteral("org");
  w.losses = sales::Number(2.0);
  w.createdDateTime = DateTime::local(2024, 3, 5, 12, 30, 0);
  const Json j = w.toJson();
  std::vector<std::string> keys;
  for (const auto& [k, v] : j.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"_id", "cloudPrefix", "items", "organizationId", "warehouseId", "losses",
                                            "imageLink", "comments", "createdDateTime", "staffName", "staffId",
                                            "category", "writeoffTechnicalName"}));
  EXPECT_TRUE(j["_id"].is_null());
  EXPECT_EQ(j["items"], Json::array());
  EXPECT_TRUE(j["losses"].is_number_float()) << "a real stays a real";
  // The expected text goes through the same local-to-UTC conversion, so the check holds in any
  // time zone; the next one pins the closing Z.
  EXPECT_EQ(j["createdDateTime"], u8(DateTime::local(2024, 3, 5, 12, 30, 0).toUtc().toIso8601()));
  EXPECT_TRUE(QString::fromStdString(j["createdDateTime"].get<std::string>()).endsWith(u'Z'));
  w.createdDateTime.reset();
  w.losses = sales::Number(qint64(150));
  const Json k = w.toJson();
  EXPECT_TRUE(k["createdDateTime"].is_null());
  EXPECT_EQ(jsonText(k["losses"]), "150");
  // What was read is written back as it came.
  const auto read = Writeoff::fromRow(fullRow());
  // Comparing text is stricter than comparing Json values: nlohmann treats 150 and 150.0 as equal,
  // and only the text shows a number that changed its kind.
  EXPECT_EQ(jsonText(read->toJson()), jsonText(fullRow()));
}

TEST(WriteoffRecord, TheStrictReaderRefusesMissingOrWrongKindsAndTakesNoItemsAsEmpty) {
  struct Case {
    const char* name;
    std::function<void(Json&)> change;
    bool reads;
  };
  // A missing key and a null are both fine for items, which then read as an empty array, while a
  // map throws. Texts and numbers are not converted into each other: "150" is refused as losses
  // and 5 as warehouseId.
  const Case cases[] = {
      {"complete", [](Json&) {}, true},
      {"no items", [](Json& j) { j.erase("items"); }, true},
      {"null items", [](Json& j) { j["items"] = nullptr; }, true},
      {"null optional texts and losses", [](Json& j) { j["warehouseId"] = nullptr; j["losses"] = nullptr; j["createdDateTime"] = nullptr; }, true},
      {"no organizationId", [](Json& j) { j.erase("organizationId"); }, false},
      {"no cloudPrefix", [](Json& j) { j.erase("cloudPrefix"); }, false},
      {"items a map", [](Json& j) { j["items"] = Json::object(); }, false},
      {"warehouseId a number", [](Json& j) { j["warehouseId"] = 5; }, false},
      {"losses a text", [](Json& j) { j["losses"] = "150"; }, false},
      {"date not ISO-8601", [](Json& j) { j["createdDateTime"] = "вчера"; }, false},
      {"date a number", [](Json& j) { j["createdDateTime"] = 1709630000000; }, false},
      {"no _id on a cloud row", [](Json& j) { j.erase("_id"); }, false},
      {"_id a number", [](Json& j) { j["_id"] = 7; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json row = fullRow();
    c.change(row);
    if (!c.reads) {
      EXPECT_THROW(Writeoff::fromRow(row), JsonReadError);
      continue;
    }
    const auto w = Writeoff::fromRow(row);
    ASSERT_TRUE(w->items.is_array());
    if (!row.contains("items") || row["items"].is_null()) {
      EXPECT_TRUE(w->items.empty());
    }
  }
  const auto w = Writeoff::fromRow(fullRow());
  EXPECT_EQ(w->createdDateTime, DateTime::utc(2024, 3, 5, 9, 30, 0));
  EXPECT_EQ(w->toString(), QStringLiteral("[{\"itemName\":\"Томаты\",\"amount\":2.5}] (id: w1, category: c1, "
                                          "organizationId: org, createdDateTime: 2024-03-05 09:30:00.000Z)"));
}

TEST(WriteoffRecord, ANewWriteoffCarriesItsValuesAndAFreshTechnicalName) {
  // The clock counts microseconds and the name ends in milliseconds: 1709630000123456 / 1000 gives
  // 1709630000123, with the last three digits dropped.
  FakeClock clock(1709630000123456);
  setClock(&clock);
  const auto make = [] {
    return Writeoff::generateNewWriteoff(QStringLiteral("c1"), QStringLiteral("demo"), QStringLiteral("мятые"),
                                         DateTime::utc(2024, 3, 5, 9, 0, 0), Json::array({Json{{"itemName", "Сыр"}}}),
                                         sales::Number(10.5), QStringLiteral("org"), QStringLiteral("s1"),
                                         QStringLiteral("Анна"), QStringLiteral("wh"));
  };
  const auto a = make();
  const auto b = make();  // the same millisecond
  // The clock is a local object, so the pointer to it is withdrawn before the test ends and the
  // object goes away.
  setClock(nullptr);
  EXPECT_FALSE(a->id);
  EXPECT_FALSE(a->imageLink);
  EXPECT_EQ(a->category, QStringLiteral("c1"));
  EXPECT_EQ(a->organizationId, QStringLiteral("org"));
  EXPECT_EQ(a->warehouseId, QStringLiteral("wh"));
  EXPECT_EQ(a->staffName, QStringLiteral("Анна"));
  EXPECT_EQ(a->items.size(), 1u);
  // The name is the cloudPrefix, a version 4 UUID (hence the fixed 4 and the 8, 9, a or b) and the
  // time, joined by underscores.
  const QRegularExpression shape(QStringLiteral(
      "^demo_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}_1709630000123$"));
  EXPECT_TRUE(shape.match(*a->writeoffTechnicalName).hasMatch()) << a->writeoffTechnicalName->toStdString();
  EXPECT_TRUE(shape.match(*b->writeoffTechnicalName).hasMatch());
  EXPECT_NE(a->writeoffTechnicalName, b->writeoffTechnicalName) << "the UUID part differs";
}

}  // namespace
}  // namespace zelmora::testing
