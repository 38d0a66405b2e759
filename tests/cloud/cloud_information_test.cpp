/*
 * Pins how a CloudInformation is read from JSON, filled with defaults, written back and refused
 * when the input has the wrong shape.
 */
#include "records/cloud_information.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace zelmora;

TEST(CloudInformation, ReadsWritesAndDefaults) {
  const Json in = parseJson(std::string_view(
      R"({"cloudPrefix":"cafe","currency":"KZT","useTableMode":true,"transfersNotificationsAmount":2.9,)"
      R"("latestProductsHash":"h1","unknown":1})"));
  const CloudInformation info = CloudInformation::fromJson(in);
  EXPECT_EQ(info.cloudPrefix, "cafe");
  // A fractional amount is cut, not rounded: 2.9 becomes 2.
  EXPECT_EQ(info.transfersNotificationsAmount, 2);
  EXPECT_EQ(info.latestHash("latestProductsHash"), QString("h1"));
  EXPECT_FALSE(info.latestHash("latestHallsHash"));
  EXPECT_FALSE(info.printPrecheck);

  const Json out = info.toJson();
  EXPECT_EQ(out.begin().key(), "cloudPrefix");
  // Fields absent from the input are written out with their defaults, so a second reading gives
  // the same values.
  EXPECT_EQ(out["printPrecheck"], false);
  EXPECT_EQ(out["realizationsNotificationsAmount"], 0);
  EXPECT_TRUE(out["language"].is_null());
  const CloudInformation back = CloudInformation::fromJson(out);
  EXPECT_EQ(back.printPrecheck, false);
  EXPECT_EQ(back.realizationsNotificationsAmount, 0);
  // Comparing the text also covers the order of the keys.
  EXPECT_EQ(jsonText(back.makeCopy().toJson()), jsonText(out));
  EXPECT_EQ(CloudInformation::fromJson(parseJson(std::string_view(R"({"cloudPrefix":"x"})"))).currencyOrDefault(),
            "RUB");
}

TEST(CloudInformation, WrongKindsFail) {
  // The first text lacks the required cloudPrefix; the others hold a value of the wrong kind,
  // which isn't converted even when, like "2", it looks like a number.
  const char* bad[] = {R"({"currency":"RUB"})", R"({"cloudPrefix":"x","useTableMode":"yes"})",
                       R"({"cloudPrefix":"x","terminalId":5})", R"({"cloudPrefix":"x","reservationsNotificationsAmount":"2"})"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_THROW(CloudInformation::fromJson(parseJson(std::string_view(text))), JsonReadError);
  }
}
