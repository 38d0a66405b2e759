// The stock levels of a report entry, their counts, and how a move reads.

#include "services/stock/leftover_levels.h"
#include "services/stock/warehouse_report.h"
#include "utils/date_time.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zelmora::testing {
namespace {

using stock::LeftoverLevel;

// Passing nullptr stores a JSON null, which stands for a level that isn't set. All the keys are
// present here, so an entry without a quantity key has to be built by hand.
Json entry(Json min, Json max, Json q) {
  return Json{{"ingredientId", "i"}, {"name", "x"}, {"latestQuantity", q}, {"minLeftover", min}, {"maxLeftover", max}};
}

TEST(LeftoverLevels, EachEntryPassesItsTestsAndTakesTheFirstColour) {
  // passes is indexed by the numeric value of LeftoverLevel, so its order must follow the enum's.
  struct Case {
    const char* what;
    Json entry;
    std::uint32_t color;
    std::array<bool, 4> passes;  // out, to order, normal, overstocked
  };
  // Both lower bounds are inclusive: with a minimum of 10, a quantity of 10 is out and 13 (10 x
  // 1.3) is still to order, while 13.01 is normal. The upper bound is exclusive: 12 of at most 12
  // is normal and 13 is over. With minimum 10 and maximum 12, a quantity of 12.5 is both to order
  // and overstocked, and the colour comes from the first of the two.
  const Case cases[] = {
      {"at min", entry(10, nullptr, 10), 0xFFFF3B30, {true, false, false, false}},
      {"below zero", entry(0, nullptr, -2), 0xFFFF3B30, {true, false, false, false}},
      {"at min x 1.3", entry(10, nullptr, 13), 0xFFFF9500, {false, true, false, false}},
      {"just above min x 1.3", entry(10, nullptr, 13.01), 0xFF24AC5C, {false, false, true, false}},
      {"at max", entry(nullptr, 12, 12), 0xFF24AC5C, {false, false, true, false}},
      {"no levels", entry(nullptr, nullptr, 5), 0xFF24AC5C, {false, false, true, false}},
      {"above max", entry(nullptr, 12, 13), 0xFF999999, {false, false, false, true}},
      {"to order and above max", entry(10, 12, 12.5), 0xFFFF9500, {false, true, false, true}},
      {"no quantity counts as 0", Json{{"minLeftover", 1}}, 0xFFFF3B30, {true, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(stock::leftoverItemColor(c.entry), c.color);
    for (LeftoverLevel level : stock::leftoverLevels) {
      EXPECT_EQ(stock::passesLeftoverLevel(c.entry, level), c.passes[std::size_t(level)]) << int(level);
    }
  }
}

TEST(LeftoverLevels, CountsIgnoreNothingAndPercentsRoundHalvesUp) {
  // 8 entries: 1 out (12.5 % → 13), 3 to order (37.5 % → 38), 4 normal (50 %), 1 of them also overstocked.
  Json list = Json::array({entry(10, nullptr, 5), entry(10, nullptr, 11), entry(10, nullptr, 12), entry(10, 12, 12.5),
                           entry(nullptr, nullptr, 1), entry(nullptr, nullptr, 2), entry(nullptr, 9, 9),
                           entry(1, nullptr, 30)});
  // An entry counts in each level it passes, so the four counts add up to 9 for 8 entries and the
  // percents to 114. Each percent is taken from the number of entries, not from the sum of the
  // counts.
  const auto counts = stock::leftoverLevelCounts(&list);
  EXPECT_EQ(counts[0].count, 1);
  EXPECT_EQ(counts[0].percent, 13);
  EXPECT_EQ(counts[1].count, 3);
  EXPECT_EQ(counts[1].percent, 38);
  EXPECT_EQ(counts[2].count, 4);
  EXPECT_EQ(counts[2].percent, 50);
  EXPECT_EQ(counts[3].count, 1);
  EXPECT_EQ(counts[3].percent, 13);
  const Json empty = Json::array();
  const Json errorMap = Json{{"error", "CONNECTION_ERROR"}};
  // Three ways to have no entries: an empty array, an error object in place of the array, and no
  // pointer. The object has one member that must not be counted as an entry, and the percent of
  // nothing is 0, not a division by zero.
  for (const Json* none : {&empty, &errorMap, static_cast<const Json*>(nullptr)}) {
    for (const auto& c : stock::leftoverLevelCounts(none)) {
      EXPECT_EQ(c.count, 0);
      EXPECT_EQ(c.percent, 0);
    }
  }
}

TEST(LeftoverLevels, AMoveReadsItsSignValueAndColourByType) {
  struct Case {
    Json move;
    QString text;
    std::optional<std::uint32_t> color;
    QString label;
  };
  // A correction shows realQuantity and ignores quantity: 2 and 7 read as "=7.00", and without
  // realQuantity it reads 0. A sale is stored negative and brings its own minus, whereas a
  // writeoff is stored positive and gets one added, so both read "-3.00". A type outside the known
  // ones, "return" here, has no sign, colour or label.
  const Case cases[] = {
      {Json{{"type", "correction"}, {"quantity", 2}, {"realQuantity", 7}}, "=7.00", 0xFF007AFF, "Инвентаризация"},
      {Json{{"type", "correction"}, {"quantity", 0}}, "=0.00", 0xFF007AFF, "Инвентаризация"},
      {Json{{"type", "sale"}, {"quantity", -3}}, "-3.00", 0xFFFF3B30, "Продажа"},
      {Json{{"type", "writeoff"}, {"quantity", 3}}, "-3.00", 0xFFFF3B30, "Списание"},
      {Json{{"type", "shipment"}, {"quantity", 2.5}}, "+2.50", 0xFF24AC5C, "Поставка"},
      {Json{{"type", "production"}, {"quantity", 1}}, "+1.00", 0xFF24AC5C, "Производство"},
      {Json{{"type", "production_out"}, {"quantity", 1}}, "-1.00", 0xFFFF3B30, "Производство"},
      {Json{{"type", "return"}, {"quantity", 3}}, "3.00", std::nullopt, ""},
  };
  const std::vector<stock::MeasurementItemPtr> none;
  // No measurement items are given, so nothing is converted and the expected texts show the stored
  // numbers.
  const stock::LeftoversUnits units{none, nullptr, nullptr, QStringLiteral("гр"), std::nullopt, std::nullopt};
  const Json owner = Json{{"measurementItemId", "mi-g"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.move.dump());
    // The move is const, so operator[] can't add a missing key; each case must carry "type" and
    // "quantity".
    const std::optional<QString> type = qs(c.move["type"].get<std::string>());
    const auto value = stock::warehouseMoveQuantityForDisplay(c.move, owner, units);
    ASSERT_TRUE(value);
    // Sign and number come from separate functions and are joined by the caller. The sign depends
    // on the type and the stored quantity, the number on the value chosen for display.
    EXPECT_EQ(stock::renderPlusSign(type, c.move["quantity"]) + stock::leftoverValueText(*value), c.text);
    EXPECT_EQ(stock::warehouseMoveColor(type), c.color);
    EXPECT_EQ(stock::warehouseMoveTypeLabel(type), c.label);
  }
}

TEST(LeftoverLevels, AMoveTitleNamesTheSoldProductOnly) {
  const Json sale{{"type", "sale"}, {"productName", "Борщ"}, {"moveDateTime", "2024-03-05T09:15:00.000Z"}};
  const Json writeoff{{"type", "writeoff"}, {"productName", "Борщ"}, {"moveDateTime", "2024-03-05T09:15:00.000Z"}};
  // The expected time passes through the local zone as the title's does, so the test holds in any
  // time zone. In UTC it reads "05.03, 09:15".
  const DateTime local = DateTime::tryParse(QStringLiteral("2024-03-05T09:15:00.000Z"))->toLocal();
  const QString when = QStringLiteral("%1.%2, %3:%4")
                           .arg(local.day(), 2, 10, QLatin1Char('0'))
                           .arg(local.month(), 2, 10, QLatin1Char('0'))
                           .arg(local.hour(), 2, 10, QLatin1Char('0'))
                           .arg(local.minute(), 2, 10, QLatin1Char('0'));
  EXPECT_EQ(stock::warehouseMoveTitle(sale, QStringLiteral("Продажа")), "[Продажа] Борщ\n" + when);
  // The writeoff has a product name too, but only a sale shows it. The space and the line break
  // remain around the empty name.
  EXPECT_EQ(stock::warehouseMoveTitle(writeoff, QStringLiteral("Списание")), "[Списание] \n" + when);
  // Without a date the title still ends in the line break, with nothing after it.
  EXPECT_EQ(stock::warehouseMoveTitle(Json{{"type", "sale"}}, QStringLiteral("Продажа")), "[Продажа] \n");
}

}  // namespace
}  // namespace zelmora::testing
