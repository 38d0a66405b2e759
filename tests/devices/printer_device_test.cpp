// The device record's reader failures, its 29-key form and the zone of bindedDateTime.

#include "records/printer_device.h"
#include "utils/json.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zelmora::sales {
namespace {

std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> out;
  for (auto it = object.begin(); it != object.end(); ++it) out.push_back(it.key());
  return out;
}

TEST(PrinterDeviceTest, ReaderRejectsEveryValueOfTheWrongKind) {
  struct Case {
    const char* name;
    Json row;
  };
  const Case cases[] = {
      {"type missing", Json::object()},
      {"type null", Json{{"type", nullptr}}},
      {"type a number", Json{{"type", 3}}},
      {"text field a number", Json{{"type", "ATOL"}, {"ipAddress", 192}}},
      {"text field a truth value", Json{{"type", "ATOL"}, {"macAddress", true}}},
      {"apiKey a list", Json{{"type", "KIOSK"}, {"apiKey", Json::array()}}},
      {"port a text", Json{{"type", "ATOL"}, {"port", "9100"}}},
      {"port a real", Json{{"type", "ATOL"}, {"port", 9100.5}}},
      {"utmPort a text", Json{{"type", "ATOL"}, {"utmPort", "8080"}}},
      {"flag a text", Json{{"type", "POS_PRINTER"}, {"printPrecheck", "true"}}},
      {"flag a number", Json{{"type", "BANK_TERMINAL"}, {"communicationThroughTrellion", 1}}},
      {"cookingPlaces not a list", Json{{"type", "POS_PRINTER"}, {"cookingPlaces", "cp-1"}}},
      {"cookingPlaces element a number", Json{{"type", "POS_PRINTER"}, {"cookingPlaces", Json::array({"cp-1", 2})}}},
      {"bindedZelmoraTerminals not a list", Json{{"type", "ATOL"}, {"bindedZelmoraTerminals", Json::object()}}},
      {"bindedZelmoraTerminals element a text",
       Json{{"type", "ATOL"}, {"bindedZelmoraTerminals", Json::array({"demo-terminal-1"})}}},
      {"bindedDateTime a number", Json{{"type", "ATOL"}, {"bindedDateTime", 1714566600000}}},
      {"bindedDateTime not a date-time", Json{{"type", "ATOL"}, {"bindedDateTime", "soon"}}},
      {"not an object", Json::array({Json{{"type", "ATOL"}}})},
  };
  for (const Case& c : cases) {
    EXPECT_THROW(PrinterDevice::fromJson(c.row, QStringLiteral("d1")), JsonReadError) << c.name;
  }
}

TEST(PrinterDeviceTest, NullsAndAbsentKeysReadAsEmptyAndWriteAllTwentyNineKeys) {
  const Json row{{"type", "STICKER_PRINTER"}, {"ipAddress", nullptr}, {"port", nullptr},
                 {"cookingPlaces", nullptr}, {"printReports", nullptr}, {"_id", "own-id"}};
  const auto d = PrinterDevice::fromJson(row, QStringLiteral("passed-id"));
  EXPECT_EQ(d->id, QStringLiteral("passed-id"));  // the row's own `_id` is not read
  EXPECT_FALSE(d->ipAddress);
  EXPECT_FALSE(d->port);
  EXPECT_TRUE(d->cookingPlaces.isEmpty());
  EXPECT_EQ(d->bindedZelmoraTerminals, nullptr);

  const Json written = d->toJson();
  EXPECT_EQ(keysOf(written),
            (std::vector<std::string>{"_id", "cloudPrefix", "name", "type", "subType", "bankTerminalProtocol", "model",
                                      "inn", "organizationName", "taxationTypes", "address", "ipAddress",
                                      "externalIpAddress", "utmPort", "macAddress", "bluetoothMacAddress", "ofdName",
                                      "port", "bindedDateTime", "cookingPlaces", "organizationId", "businessUnitId",
                                      "terminalId", "bindedZelmoraTerminals", "deviceEncoding",
                                      "communicationThroughTrellion", "printPrecheck", "printReports", "apiKey"}));
  EXPECT_EQ(written.at("_id"), "passed-id");
  EXPECT_EQ(written.at("cookingPlaces"), Json::array());
  EXPECT_TRUE(written.at("bindedZelmoraTerminals").is_null());
  EXPECT_TRUE(written.at("bindedDateTime").is_null());

  for (const Json& taxation : {Json::array({1, "УСН"}), Json(2), Json{{"osn", true}}}) {
    const auto t = PrinterDevice::fromJson(Json{{"type", "ATOL"}, {"taxationTypes", taxation}}, std::nullopt);
    EXPECT_EQ(t->toJson().at("taxationTypes"), taxation);
  }
}

TEST(PrinterDeviceTest, BindedDateTimeKeepsItsZoneThroughAWriteAndARead) {
  struct Case {
    const char* read;
    const char* written;
    bool utc;
  };
  const Case cases[] = {
      {"2024-05-01T12:30:00.000Z", "2024-05-01 12:30:00.000Z", true},
      {"2024-05-01 15:30:00.000+03:00", "2024-05-01 12:30:00.000Z", true},
      {"2024-05-01T12:30:00.000", "2024-05-01 12:30:00.000", false},
      {"2024-05-01 12:30:00.000123Z", "2024-05-01 12:30:00.000123Z", true},
  };
  for (const Case& c : cases) {
    const auto d = PrinterDevice::fromJson(Json{{"type", "TRELLION"}, {"bindedDateTime", c.read}}, QStringLiteral("t"));
    ASSERT_TRUE(d->bindedDateTime) << c.read;
    EXPECT_EQ(d->bindedDateTime->isUtc(), c.utc) << c.read;
    const Json written = d->toJson();
    EXPECT_EQ(written.at("bindedDateTime"), c.written) << c.read;
    // Read back, the stored text is the same instant, in the same zone.
    const auto again = PrinterDevice::fromRow(written);
    EXPECT_EQ(again->bindedDateTime, d->bindedDateTime) << c.read;
    EXPECT_EQ(again->bindedDateTime->isUtc(), c.utc) << c.read;
    EXPECT_EQ(again->toJson(), written) << c.read;
  }
}

}  // namespace
}  // namespace zelmora::sales
