// The JSON forms of loyalty guests and guest grades.

#include "records/guest.h"
#include "records/guest_grade.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zelmora::testing {
namespace {

using sales::Guest;
using sales::GuestGrade;

// Pins the JSON forms of Guest and GuestGrade: the order of keys, the number types, the text of
// dates and the input that is refused. Records are made with fromPhone or fromJson and written
// with toJson. Comparing whole texts through jsonText also catches a change in key order, and
// refused input shows as a JsonReadError thrown by fromJson.
TEST(GuestJson, AGuestCreatedFromAPhoneIsSentWithAllFourteenKeysOnlyPhoneAndBonusSet) {
  const Json json = Guest::fromPhone(QStringLiteral("+79991234567")).toJson();
  const char* keys[] = {"_id",   "realId",   "phone",        "name",  "address", "blacklist", "hardGuest",
                        "personalDiscount", "birthdate", "freeDelivery", "bonus", "gross",  "barcode", "gradeId"};
  // Checked with ASSERT because the loop indexes keys[] by position, and a fifteenth key would
  // read past the array.
  ASSERT_EQ(json.size(), 14u);
  int i = 0;
  for (const auto& [key, value] : json.items()) {
    EXPECT_EQ(key, keys[i++]) << "keys in their order";
    if (key == "phone") {
      EXPECT_EQ(value, "+79991234567");
    } else if (key == "bonus") {
      // The type needs its own check, since nlohmann::json counts 0 and 0.0 as equal.
      EXPECT_TRUE(value.is_number_integer()) << "an integer 0, not 0.0";
      EXPECT_EQ(value, 0);
    } else {
      // Unset fields are written as null and not left out, which is why the size is 14 with only
      // two values set.
      EXPECT_TRUE(value.is_null()) << key;
    }
  }
}

TEST(GuestJson, ReadsTheCloudsGuestAndWritesItBack) {
  const Json cloud = parseJson(std::string_view(R"({"_id":"g1","realId":"c1","phone":"+79163334455",
      "name":"Елена","address":null,"blacklist":false,"hardGuest":true,"personalDiscount":7.5,
      "birthdate":"1990-05-17T00:00:00.000Z","freeDelivery":true,"bonus":1200,"gross":96400.5,
      "barcode":"200","gradeId":"gold"})"));
  const auto g = Guest::fromJson(cloud);
  EXPECT_EQ(g->id, "g1");
  EXPECT_EQ(g->realId, "c1");
  EXPECT_EQ(g->hardGuest, true);
  EXPECT_EQ(g->blacklist, false);
  ASSERT_TRUE(g->birthdate);
  EXPECT_TRUE(g->birthdate->isUtc());
  EXPECT_EQ(*g->birthdate, DateTime::utc(1990, 5, 17));
  const Json back = g->toJson();
  EXPECT_EQ(back["birthdate"], "1990-05-17 00:00:00.000Z") << "a blank instead of T";
  EXPECT_TRUE(back["personalDiscount"].is_number_float());
  EXPECT_TRUE(back["bonus"].is_number_integer());
  EXPECT_EQ(back["gross"], 96400.5);
  // The written date differs from the cloud's text, so the round trip is checked from the written
  // form: fromJson must accept the blank as well as the T.
  EXPECT_EQ(jsonText(Guest::fromJson(back)->toJson()), jsonText(back)) << "the written form reads back the same";
}

TEST(GuestJson, BirthdateTextForms) {
  struct Case {
    DateTime value;
    const char* text;
  };
  // Milliseconds always take three digits here, and microseconds add three more only when they are
  // not zero: 78 ms and 9 µs give .078009. A local time carries no Z.
  const Case cases[] = {
      {DateTime::utc(1990, 5, 17), "1990-05-17 00:00:00.000Z"},
      {DateTime::utc(2001, 12, 3, 4, 5, 6, 78), "2001-12-03 04:05:06.078Z"},
      {DateTime::utc(2001, 12, 3, 4, 5, 6, 78, 9), "2001-12-03 04:05:06.078009Z"},
      {DateTime::local(1985, 1, 2, 13, 14, 15), "1985-01-02 13:14:15.000"},
  };
  for (const Case& c : cases) {
    Guest g = Guest::fromPhone(QStringLiteral("+70000000000"));
    g.birthdate = c.value;
    EXPECT_EQ(g.toJson()["birthdate"], c.text);
  }
}

TEST(GuestJson, ReadingRules) {
  struct Case {
    const char* json;
    bool reads;
    const char* why;
  };
  // A missing or null optional key is accepted, but a birthdate that is present must be readable
  // text: "17 мая" and the number 19900517 fail the whole guest and are not read as absent.
  const Case cases[] = {
      {R"({"_id":"g","phone":"+7999"})", true, "every key but the id and phone may be missing"},
      {R"({"_id":"g","phone":"+7999","name":null,"bonus":null,"birthdate":null})", true, "nulls read as absent"},
      {R"({"_id":"g"})", false, "no phone"},
      {R"({"_id":"g","phone":79991234567})", false, "a phone that is not text"},
      {R"({"_id":"g","phone":null})", false, "a null phone"},
      {R"({"phone":"+7999"})", false, "no id"},
      {R"({"_id":5,"phone":"+7999"})", false, "an id that is not text"},
      {R"({"_id":"g","phone":"+7999","birthdate":"17 мая"})", false, "a birthdate that does not parse"},
      {R"({"_id":"g","phone":"+7999","birthdate":19900517})", false, "a birthdate that is not text"},
      {R"(["g"])", false, "not a map"},
  };
  for (const Case& c : cases) {
    const Json json = parseJson(std::string_view(c.json));
    if (c.reads)
      EXPECT_NO_THROW(Guest::fromJson(json)) << c.why;
    else
      EXPECT_THROW(Guest::fromJson(json), JsonReadError) << c.why;
  }
  const auto bare = Guest::fromJson(parseJson(std::string_view(R"({"_id":"g","phone":"+7999"})")));
  // The 0 that fromPhone sets is not a default for reading: a guest without the key keeps an empty
  // bonus.
  EXPECT_FALSE(bare->bonus) << "no default bonus";
  EXPECT_FALSE(bare->blacklist);
}

TEST(GuestGradeJson, NameIsRequiredAndTheFormsKeepTheirOrder) {
  // The keys come in reverse order on purpose: the output must follow the record's own order, not
  // that of the input.
  const auto g = GuestGrade::fromJson(parseJson(std::string_view(R"({"cashback":5,"name":"Золотой","_id":"gold"})")));
  EXPECT_EQ(jsonText(g->toJson()), R"({"_id":"gold","name":"Золотой","cashback":5})");
  EXPECT_EQ(g->toString(), QStringLiteral("name: Золотой, cashback: 5"));
  const auto noCashback = GuestGrade::fromJson(parseJson(std::string_view(R"({"_id":"s","name":"Серебряный"})")));
  // A missing cashback is allowed and printed as the word null, while a missing, null or non-text
  // name is refused below.
  EXPECT_EQ(noCashback->toString(), QStringLiteral("name: Серебряный, cashback: null"));
  for (const char* bad : {R"({"_id":"x"})", R"({"_id":"x","name":null})", R"({"_id":"x","name":3})",
                          R"({"name":"Без id"})"})
    EXPECT_THROW(GuestGrade::fromJson(parseJson(std::string_view(bad))), JsonReadError) << bad;
}

}  // namespace
}  // namespace zelmora::testing
