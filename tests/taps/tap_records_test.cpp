// The tap records as the taps cache and the tap form read them: what an
// imported keg takes of the cloud's fields, the fill of a keg, and taps that
// read back what they write.

#include "records/draft_tap.h"
#include "records/tap_keg.h"
#include "utils/json.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zelmora::sales {
namespace {

// Feeds hand-written JSON to the records' fromJson and checks the fields, the values derived from
// them and the JSON written back. This base keg has every field the reader insists on, but no
// expiry and no demo code. The tests copy it and overwrite single keys to reach one rule at a
// time.
Json kegJson() {
  return Json{{"_id", "keg1"},        {"productName", "Светлое"},   {"cis", "0104601234567890215abc"},
              {"capacityLitres", 30}, {"remainingLitres", 12.25},   {"connectedDateTime", "2024-03-01T10:00:00Z"}};
}

// Millilitres are divided by 1000, so 500.5 becomes 0.5005 litres. A number in quotes is not
// converted. A missing code or name reads as empty text, but a keg without an _id is refused.
TEST(TapRecordsRules, AnImportedKegTakesLitresOnlyFromAPositiveNumberOfMillilitres) {
  struct Case {
    const char* name;
    Json capacity;
    std::optional<double> litres;
  };
  const Case cases[] = {{"30000 ml", 30000, 30.0},   {"0", 0, std::nullopt},         {"negative", -5, std::nullopt},
                        {"text", "30000", std::nullopt}, {"absent", Json(), std::nullopt}, {"fraction", 500.5, 0.5005}};
  for (const Case& c : cases) {
    Json j{{"_id", "k"}};
    // A null capacity stands for the "absent" case, where the key is left out altogether.
    if (!c.capacity.is_null()) j["capacityMl"] = c.capacity;
    const ImportedTapKeg keg = ImportedTapKeg::fromJson(j);
    EXPECT_EQ(keg.capacityLitres, c.litres) << c.name;
    EXPECT_EQ(keg.cis, QString()) << c.name;
    EXPECT_EQ(keg.productName, QString()) << c.name;
  }
  EXPECT_THROW(ImportedTapKeg::fromJson(Json{{"cis", "x"}}), JsonReadError);
}

TEST(TapRecordsRules, AnExpiryWithoutAZoneIsLocalAndADateAloneIsItsLocalMidnight) {
  const DateTime midnight = DateTime::local(2024, 6, 1);
  struct Case {
    const char* text;
    std::optional<DateTime> expiry;
  };
  const Case cases[] = {{"2024-06-01", midnight},
                        {"2024-06-01T12:30:00", DateTime::local(2024, 6, 1, 12, 30)},
                        {"2024-06-01T09:00:00Z", DateTime::utc(2024, 6, 1, 9)},
                        {"June 1st", std::nullopt}};
  for (const Case& c : cases) {
    const ImportedTapKeg keg = ImportedTapKeg::fromJson(Json{{"_id", "k"}, {"expirationDate", c.text}});
    ASSERT_EQ(keg.expiry.has_value(), c.expiry.has_value()) << c.text;
    if (c.expiry) {
      // Compares instants, so a local and a UTC value are equal when they name the same moment.
      EXPECT_EQ(keg.expiry->microsecondsSinceEpoch(), c.expiry->microsecondsSinceEpoch()) << c.text;
    }
  }
  const ImportedTapKeg onTheDay = ImportedTapKeg::fromJson(Json{{"_id", "k"}, {"expirationDate", "2024-06-01"}});
  EXPECT_TRUE(onTheDay.expired(midnight.addSeconds(1))) << "expired from the start of its day";
  EXPECT_FALSE(onTheDay.expired(midnight.addSeconds(-1)));
}

// The result is clamped: 35 of 30 litres gives 1 and -2 gives 0. A capacity of zero or below gives
// 0 without a division, so -30 does not produce a negative fill.
TEST(TapRecordsRules, TheFillIsTheRemainderOfThePositiveCapacityWithinZeroAndOne) {
  struct Case {
    double capacity;
    double remaining;
    double fraction;
  };
  const Case cases[] = {{30, 15, 0.5}, {0, 10, 0}, {30, 35, 1}, {30, -2, 0}, {-30, 10, 0}};
  for (const Case& c : cases) {
    Json j = kegJson();
    j["capacityLitres"] = c.capacity;
    j["remainingLitres"] = c.remaining;
    EXPECT_DOUBLE_EQ(TapKeg::fromJson(j)->remainingFraction(), c.fraction) << c.capacity << "/" << c.remaining;
  }
}

TEST(TapRecordsRules, TapsReadBackWhatTheyWriteAndRefuseWhatTheyCannotRead) {
  Json expiring = kegJson();
  // Midnight at +03:00 is 21:00 UTC on the day before, which is how the tap must write it back.
  expiring["expiresDateTime"] = "2024-04-01T00:00:00.000+03:00";
  expiring["gtin"] = "04601234567890";
  const Json rows[] = {
      Json{{"_id", "t1"}, {"organizationId", "o"}, {"name", "Кран 1"}},
      Json{{"_id", "t2"}, {"cloudPrefix", "demo"}, {"organizationId", "o"}, {"name", "Кран 2"},
           {"hasKegHistory", true}, {"currentKeg", expiring}},
  };
  for (const Json& row : rows) {
    const auto tap = DraftTap::fromJson(row);
    const Json written = tap->toJson();
    // The first writing may normalise the input, so the round trip is compared with the written
    // form and not with the original row.
    EXPECT_EQ(DraftTap::fromJson(written)->toJson(), written);
    EXPECT_EQ(written.begin().key(), "_id");
  }
  const auto tap = DraftTap::fromJson(rows[1]);
  EXPECT_EQ(qs(tap->toJson()["currentKeg"]["expiresDateTime"].get<std::string>()),
            QStringLiteral("2024-03-31T21:00:00.000Z"));
  // The text "true" is not a boolean and reads as false.
  EXPECT_FALSE(DraftTap::fromJson(Json{{"_id", "t"}, {"organizationId", "o"}, {"name", "n"}, {"hasKegHistory", "true"}})
                   ->hasKegHistory);
  Json late = kegJson();
  // The connection time is required, so an unreadable one refuses the whole keg. An unreadable
  // expiry, below, is merely dropped.
  late["connectedDateTime"] = "yesterday";
  EXPECT_THROW(TapKeg::fromJson(late), JsonReadError);
  Json noExpiry = kegJson();
  noExpiry["expiresDateTime"] = 17;
  EXPECT_FALSE(TapKeg::fromJson(noExpiry)->expiresDateTime) << "a number is no expiry";
  Json demo = kegJson();
  demo["cis"] = "ZM2-DEMO-KEG-1";
  EXPECT_TRUE(TapKeg::fromJson(demo)->demo());
  EXPECT_FALSE(TapKeg::fromJson(kegJson())->demo());
}

}  // namespace
}  // namespace zelmora::sales
