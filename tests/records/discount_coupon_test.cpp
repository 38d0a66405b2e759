/*
 * Covers three small records: discounts, coupons and kcal details. Each is read from inline JSON
 * and compared as exact written text, which fixes the key order and shows which absent keys become
 * null, get a default or are dropped. The discount tests also cover how a selection is compared,
 * and the coupon tests how a UTC creation time survives being written as local time.
 */
#include "records/coupon.h"
#include "records/discount.h"
#include "records/kcal_details.h"

#include "record_test_support.h"

using namespace zelmora;
using namespace zelmora::sales;
using zelmora::testing::js;

namespace {
std::shared_ptr<Discount> discount(const char* text) {
  const Json j = js(text);
  const Json* id = json::member(j, "_id");
  return Discount::fromJson(j, id && id->is_string() ? std::optional<QString>(qs(id->get<std::string>())) : std::nullopt);
}
}  // namespace

TEST(DiscountJson, OptionalKeysAndKinds) {
  auto d = discount(R"({"_id":"d","name":"n","type":"percentage","amount":10})");
  // An absent appliedQuantity becomes 0 and is written, the absent flags are written as null, and
  // an absent appliedTotalCents does not appear at all.
  EXPECT_EQ(d->appliedQuantity, Number(0));
  EXPECT_EQ(jsonText(d->toJson()),
            R"({"_id":"d","name":"n","type":"percentage","amount":10,"includeModifiers":null,"available":null,)"
            R"("automated":null,"appliedQuantity":0})");
  // Applied cents must be a JSON integer here: 12.0 is refused although its value is whole, while
  // a check's appliedGiftCents accepts reals and truncates them.
  EXPECT_THROW(discount(R"({"name":"n","type":"t","amount":1,"appliedTotalCents":12.0})"), JsonReadError);
  EXPECT_EQ(discount(R"({"name":"n","type":"t","amount":1,"appliedTotalCents":12})")->appliedTotalCents, 12);
  for (const char* bad : {R"({"type":"t","amount":1})", R"({"name":"n","amount":1})", R"({"name":"n","type":"t"})",
                          R"({"name":"n","type":"t","amount":"1"})", R"({"name":"n","type":"t","amount":1,"available":1})"}) {
    EXPECT_THROW(discount(bad), JsonReadError) << bad;
  }

  struct Kind {
    const char* type;
    bool percentage, check;
  };
  // The two questions are independent: check_percentage answers yes to both and fix_price to
  // neither.
  const Kind kinds[] = {{"percentage", true, false}, {"fix_price", false, false},
                        {"check_percentage", true, true}, {"reduction", false, true}};
  for (const auto& k : kinds) {
    Discount x;
    x.type = k.type;
    EXPECT_EQ(x.isPercentage(), k.percentage) << k.type;
    EXPECT_EQ(x.isCheckDiscount(), k.check) << k.type;
  }
  Discount s;
  s.amount = -5;
  EXPECT_TRUE(s.isSurcharge());
  // A positive applied total outweighs the sign of the amount: -5 alone is a surcharge, -5 with 10
  // cents applied is not.
  s.appliedTotalCents = 10;
  EXPECT_FALSE(s.isSurcharge());
}

TEST(DiscountSelection, SameDiscountsRegardlessOfOrder) {
  const auto a = discount(R"({"_id":"a","name":"A","type":"percentage","amount":10})");
  // Differs from the first discount only in writing 10 as 10.0 and in carrying applied cents;
  // neither makes it another selection.
  const auto a2 = discount(R"({"_id":"a","name":"A","type":"percentage","amount":10.0,"appliedTotalCents":5})");
  const auto b = discount(R"({"_id":"b","name":"B","type":"reduction","amount":10})");
  const auto bMods = discount(R"({"_id":"b","name":"B","type":"reduction","amount":10,"includeModifiers":false})");
  using L = std::optional<DiscountList>;
  struct Case {
    const char* what;
    L x, y;
    bool same;
  };
  // The repeated case needs real matching of elements: every entry of {a, a} can be found in {a,
  // b} and the lengths agree, yet the lists differ. An absent list is also distinct from an empty
  // one.
  const Case cases[] = {
      {"both absent", std::nullopt, std::nullopt, true},
      {"absent and empty", std::nullopt, DiscountList{}, false},
      {"reordered", DiscountList{a, b}, DiscountList{b, a}, true},
      {"repeated", DiscountList{a, a}, DiscountList{a, b}, false},
      {"cents and 10.0 ignored", DiscountList{a}, DiscountList{a2}, true},
      {"absent flag is not false", DiscountList{b}, DiscountList{bMods}, false},
      {"lengths", DiscountList{a}, DiscountList{a, b}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(Discount::sameSelection(c.x, c.y), c.same) << c.what;
}

TEST(CouponJson, DefaultsAndLocalCreationTime) {
  auto c = Coupon::fromJson(js(R"({"type":"fix_price","cloudPrefix":"p","validMinutes":60,)"
                               R"("createdDateTime":"2024-03-05T11:07:09.120Z"})"),
                            QStringLiteral("c1"));
  EXPECT_FALSE(c->includeModifiers);
  EXPECT_TRUE(c->categoriesAvailable.isEmpty());
  // Written without "Z" as the local time of the same instant, so it reads back equal.
  const Json j = c->toJson();
  // 11:07 UTC is written as 14:07 Moscow time, with the milliseconds kept.
  EXPECT_EQ(jsonText(j), R"({"_id":"c1","type":"fix_price","cloudPrefix":"p","clientPhone":null,"name":null,)"
                         R"("description":null,"amount":null,"maximumQuantity":null,"validMinutes":60,)"
                         R"("includeModifiers":false,"createdDateTime":"2024-03-05 14:07:09.120",)"
                         R"("categoriesAvailable":[],"productsAvailable":[]})");
  EXPECT_EQ(Coupon::fromJson(j, QStringLiteral("c1"))->createdDateTime, c->createdDateTime);
  const std::string text = jsonText(j);
  // Writing a second time must give the same text; a reader that took the zone-less time as UTC
  // would move it by three hours on each pass.
  EXPECT_EQ(jsonText(Coupon::fromJson(j, QStringLiteral("c1"))->toJson()), text);

  // The entries lack validMinutes, createdDateTime or type, or hold a value of the wrong kind. The
  // plain date in several of them is an accepted form, so it is not what makes them fail.
  const char* bad[] = {
      R"({"type":"t","cloudPrefix":"p","createdDateTime":"2024-03-05"})",
      R"({"type":"t","cloudPrefix":"p","validMinutes":1})",
      R"({"type":"t","cloudPrefix":"p","validMinutes":1,"createdDateTime":"soon"})",
      R"({"type":"t","cloudPrefix":"p","validMinutes":1,"createdDateTime":"2024-03-05","productsAvailable":[1]})",
      R"({"cloudPrefix":"p","validMinutes":1,"createdDateTime":"2024-03-05"})",
      R"({"type":"t","cloudPrefix":"p","validMinutes":1,"createdDateTime":"2024-03-05","includeModifiers":"no"})",
  };
  for (const char* text : bad) EXPECT_THROW(Coupon::fromJson(js(text), std::nullopt), JsonReadError) << text;

  const auto copy = c->makeCopy();
  copy->productsAvailable.push_back("p1");
  EXPECT_TRUE(c->productsAvailable.isEmpty());
}

TEST(KcalDetailsJson, NullsAndDailyIntake) {
  const auto k = KcalDetails::fromJson(Json::object());
  EXPECT_EQ(jsonText(k->toJson()), R"({"carbs":null,"protein":null,"fat":null})");
  EXPECT_EQ(jsonText(KcalDetails::fromJson(js(R"({"carbs":1,"protein":2.5,"fat":0})"))->toJson()),
            R"({"carbs":1,"protein":2.5,"fat":0})");
  EXPECT_THROW(KcalDetails::fromJson(js(R"({"fat":"1"})")), JsonReadError);
  EXPECT_EQ(k->toString(), "kcaldetails");
  const DailyIntake daily = recommendedDailyIntake();
  // These are exact comparisons of doubles, so even reordering the arithmetic could break them.
  // The figures agree at 4, 9 and 4 kcal per gram of protein, fat and carbs: 446.1216 + 557.652 +
  // 1226.8344 = 2230.608.
  EXPECT_EQ(daily.kcal, 2230.608);
  EXPECT_EQ(daily.protein, 111.5304);
  EXPECT_EQ(daily.fat, 61.961333333333336);
  EXPECT_EQ(daily.carbs, 306.70860000000005);
}
