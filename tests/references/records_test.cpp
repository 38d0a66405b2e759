/*
 * Checks how organizations, business units, staff members, roles and printer devices are read and
 * written, with attention to which keys come out and in what order. The inputs are built as Json
 * values and passed to each record's fromJson. The results are then checked through fields,
 * toJson, and text or picker forms. The fixed key counts show that a writer puts out its full set
 * of keys however little was read, so adding a field to a record means changing the count here.
 */
#include "records/business_unit.h"
#include "records/organization.h"
#include "records/printer_device.h"
#include "records/role.h"
#include "records/staff_member.h"
#include "utils/json.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zelmora::sales {
namespace {

// Gives the names in the order they were inserted. This relies on Json keeping insertion order;
// with sorted keys the expected lists below, such as _id, cloudPrefix, name, accessModules, could
// not match.
std::vector<std::string> keys(const Json& j) {
  std::vector<std::string> out;
  for (const auto& [k, v] : j.items()) out.push_back(k);
  return out;
}

// A flag is on only for a real true. Missing, null and the text "true" all read as false without
// an error, which is more lenient than other keys of the record: startHours given as text throws.
TEST(ReferenceRecordsTest, OrganizationFlagsAndDefaults) {
  struct Case {
    const char* title;
    Json extra;
    bool draftDrinks, checklistPhotos, fixedPrice;
  };
  // The last row leaves out the fixed price key, so its false there comes from absence and not
  // from text.
  const Case cases[] = {
      {"absent", Json::object(), false, false, false},
      {"true", {{"draftDrinksEnabled", true}, {"checklistPhotosRequired", true}, {"deliveryFixedPriceEnabledForClient", true}}, true, true, true},
      {"null", {{"draftDrinksEnabled", nullptr}, {"checklistPhotosRequired", nullptr}, {"deliveryFixedPriceEnabledForClient", nullptr}}, false, false, false},
      {"text true", {{"draftDrinksEnabled", "true"}, {"checklistPhotosRequired", "true"}}, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Json j{{"_id", "o1"}, {"cloudPrefix", "demo"}, {"spotName", "Кафе"}};
    // update() overwrites or adds keys and stores a null as a value, so the null row reaches the
    // reader as present keys holding null, distinct from the absent row.
    j.update(c.extra);
    const auto o = Organization::fromJson(j);
    EXPECT_EQ(o->draftDrinksEnabled, c.draftDrinks);
    EXPECT_EQ(o->checklistPhotosRequired, c.checklistPhotos);
    EXPECT_EQ(o->deliveryFixedPriceEnabledForClient, c.fixedPrice);
    EXPECT_TRUE(o->businessUnits.isEmpty());
    const Json back = o->toJson();
    // The count is the same for each row, whether the flags were given or not.
    EXPECT_EQ(back.size(), 37u);
    EXPECT_EQ(keys(back).front(), "_id");
    EXPECT_EQ(keys(back).back(), "endHours");
    EXPECT_EQ(o->toString(), QStringLiteral("Кафе (o1)"));
  }
  // spotName is required. The next map has it and fails only because startHours is text.
  EXPECT_THROW(Organization::fromJson(Json{{"_id", "o1"}, {"cloudPrefix", "demo"}}), JsonReadError);
  EXPECT_THROW(Organization::fromJson(Json{{"_id", "o1"}, {"cloudPrefix", "demo"}, {"spotName", "x"}, {"startHours", "9"}}),
               JsonReadError);
}

// This flag leans the other way from the organization flags: null counts as on, and only an
// explicit false turns it off. The writer puts out the resolved boolean, so a null that was read
// goes back as true and the difference is lost after one round trip.
TEST(ReferenceRecordsTest, BusinessUnitCashFiscalizationIsOnUnlessFalse) {
  struct Case {
    Json value;
    bool expected;
  };
  const Case cases[] = {{nullptr, true}, {true, true}, {false, false}};
  for (const Case& c : cases) {
    Json j{{"_id", "b1"}, {"cloudPrefix", "demo"}, {"name", "ООО"}, {"cashFiscalization", c.value}};
    const auto b = BusinessUnit::fromJson(j);
    EXPECT_EQ(b->cashFiscalization, c.expected);
    EXPECT_EQ(b->toJson().size(), 13u);
    EXPECT_EQ(b->toJson().at("cashFiscalization"), c.expected);
  }
}

TEST(ReferenceRecordsTest, StaffMemberWriterOrderAndTipsCodes) {
  // The input starts with cloudPrefix before _id, so the order checked below can only come from
  // the writer. The text "null" in the tips code is deliberate: the accessor has to treat it as no
  // code.
  const Json j{{"cloudPrefix", "demo"}, {"_id", "s1"}, {"name", "Анна"}, {"roleId", "r1"},
               {"tipsNetmonetCode", "null"}, {"tipsSberCode", "S-1"}, {"terminalCode", "1111"},
               {"staffToken", "secret"}, {"accessModules", {{"kassa", true}}}};
  const auto s = StaffMember::fromJson(j);
  const Json back = s->toJson();
  // terminalCode and staffToken are in the input but absent from this list, so toJson does not
  // carry them and its output cannot stand in for the full source map.
  EXPECT_EQ(keys(back), (std::vector<std::string>{"_id", "cloudPrefix", "name", "fiscalName", "roleId", "inn",
                                                  "phoneNumber", "tipsQrCode", "tipsQrCodeBmp", "tipsNetmonetCode",
                                                  "tipsQrCodeSber", "tipsQrCodeSberBmp", "tipsSberCode",
                                                  "orderInSchedule", "scheduleAdmin", "kassaAdmin", "accessModules"}));
  EXPECT_FALSE(s->netmonetTipsCode());
  EXPECT_EQ(s->sberTipsCode(), QStringLiteral("S-1"));
  // The text form must contain neither the staff token nor the terminal code, so both stay out of
  // any message built from it.
  EXPECT_FALSE(s->toString().contains(QStringLiteral("secret")));
  EXPECT_FALSE(s->toString().contains(QStringLiteral("1111")));
  EXPECT_EQ(s->toItemMap(), (Json{{"itemId", "s1"}, {"itemName", "Анна"}, {"type", "staff"}}));
  // A copy owns its access modules.
  const auto copy = s->makeCopy();
  (*copy->accessModules)["kassa"] = false;
  // The access modules sit behind a pointer, so a plain pointer copy would let the change made on
  // the copy show up here.
  EXPECT_EQ(s->accessModules->at("kassa"), true);
  EXPECT_THROW(StaffMember::fromJson(Json{{"cloudPrefix", "demo"}, {"_id", "s1"}, {"name", "x"}, {"roleId", "r"}}),
               JsonReadError);

  // An empty accessModules map is valid, and its key is still written.
  const auto role = Role::fromJson(Json{{"_id", "r1"}, {"name", "Кассир"}, {"cloudPrefix", "demo"}, {"accessModules", Json::object()}});
  EXPECT_EQ(keys(role->toJson()), (std::vector<std::string>{"_id", "cloudPrefix", "name", "accessModules"}));
  EXPECT_EQ(role->toString(), QStringLiteral("Кассир(id: r1, name: Кассир)"));
}

TEST(ReferenceRecordsTest, PrinterDeviceRoundTrip) {
  // Only the type is needed to read a device; the remaining keys of the 29 are filled with
  // defaults. Those differ by field: cookingPlaces becomes an empty list, while
  // bindedZelmoraTerminals stays null.
  const auto bare = PrinterDevice::fromJson(Json{{"type", "KIOSK"}}, std::nullopt);
  const Json written = bare->toJson();
  EXPECT_EQ(written.size(), 29u);
  EXPECT_EQ(keys(written).front(), "_id");
  EXPECT_EQ(keys(written).back(), "apiKey");
  EXPECT_EQ(written.at("cookingPlaces"), Json::array());
  EXPECT_TRUE(written.at("bindedZelmoraTerminals").is_null());

  const Json j{{"_id", "own"}, {"type", "TRELLION"}, {"bindedDateTime", "2024-05-01T12:30:00.000Z"},
               {"taxationTypes", Json::array({1, "x"})}, {"bindedZelmoraTerminals", Json::array({{{"terminalId", 7}}})}};
  // The map has its own _id, but the id passed as an argument wins.
  const auto d = PrinterDevice::fromJson(j, QStringLiteral("passed"));
  EXPECT_EQ(d->id, QStringLiteral("passed"));
  // The writer separates date and time with a space where the input had a T, so this field does
  // not come back character for character.
  EXPECT_EQ(d->toJson().at("bindedDateTime"), "2024-05-01 12:30:00.000Z");
  // The mixed list of a number and a string is kept as it came, with no conversion of its entries.
  EXPECT_EQ(d->toJson().at("taxationTypes"), j.at("taxationTypes"));
  // The binding holds the terminal id as the number 7, while the caller asks with text, so the
  // comparison has to work across both types.
  EXPECT_TRUE(d->isBoundToTerminal(QStringLiteral("7")));
  EXPECT_FALSE(d->isBoundToTerminal(QStringLiteral("8")));
  // fromRow must accept what toJson writes, including the date with a space and the id that
  // replaced the original one. Equal output from both records shows nothing is lost on the way.
  const auto again = PrinterDevice::fromRow(d->toJson());
  EXPECT_EQ(again->toJson(), d->toJson());

  // The three failures are a missing type, a port given as text and a date that cannot be parsed.
  // The last two include a valid type, so it is the other key that causes the error.
  EXPECT_THROW(PrinterDevice::fromJson(Json{{"port", 9100}}, std::nullopt), JsonReadError);
  EXPECT_THROW(PrinterDevice::fromJson(Json{{"type", "ATOL"}, {"port", "9100"}}, std::nullopt), JsonReadError);
  EXPECT_THROW(PrinterDevice::fromJson(Json{{"type", "ATOL"}, {"bindedDateTime", "soon"}}, std::nullopt), JsonReadError);
}

}  // namespace
}  // namespace zelmora::sales
