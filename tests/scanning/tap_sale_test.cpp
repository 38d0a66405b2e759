// Tap records, the keg-label match and the tap sale preparation.
#include "draft_tap_rows.h"
#include "records/draft_tap.h"
#include "records/measurement_item.h"
#include "records/organization.h"
#include "records/printer_device.h"
#include "records/product.h"
#include "services/scanning/tap_sale_preparation.h"
#include "utils/app_strings.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zelmora::testing {
namespace {

using Json = nlohmann::ordered_json;
using namespace zelmora::scanning;

// The ASCII group separator as a one-character string, built from its code because it does not
// print. The label cases put it in front of a scan and between the item part and the tail.
const QString tapGs = QString(QChar(0x1D));

// Reads one tap whose optional values are partly malformed, then writes it and reads it again. The
// two written forms are compared with each other and not with the source, because the text flag
// and the bad expiry date do not come back as they were given.
TEST(TapRecords, ATapReadsBackWhatItWrites) {
  const Json json = {{"_id", "tap1"},
                     {"cloudPrefix", "demo"},
                     {"organizationId", "org1"},
                     {"name", "Кран 1"},
                     {"hasKegHistory", "yes"},
                     {"currentKeg",
                      {{"_id", "keg1"},
                       {"productName", "Светлое"},
                       {"cis", "0104601234567890215abc"},
                       {"gtin", "04601234567890"},
                       {"ingredientId", "ing1"},
                       {"businessUnitId", "bu1"},
                       {"capacityLitres", 50},
                       {"remainingLitres", 20.5},
                       {"connectedDateTime", "2024-03-01T10:00:00.000Z"},
                       {"expiresDateTime", "not a date"}}}};
  const auto tap = sales::DraftTap::fromJson(json);
  // A flag counts as set only when it is a real boolean, so the text "yes" reads as false and
  // raises no error.
  EXPECT_FALSE(tap->hasKegHistory);
  ASSERT_TRUE(tap->currentKeg);
  EXPECT_FALSE(tap->currentKeg->expiresDateTime);
  // 20.5 of 50 litres left gives 0.41.
  EXPECT_DOUBLE_EQ(tap->currentKeg->remainingFraction(), 0.41);
  const auto again = sales::DraftTap::fromJson(tap->toJson());
  EXPECT_EQ(again->toJson(), tap->toJson());
  EXPECT_EQ(tap->toJson()["currentKeg"]["connectedDateTime"], "2024-03-01T10:00:00.000Z");
  EXPECT_TRUE(tap->toJson()["currentKeg"]["expiresDateTime"].is_null());

  // The two dates of a keg differ in strictness: an unreadable expiry reads as none, while an
  // unreadable connection time refuses the whole tap with JsonReadError.
  Json bad = json;
  bad["currentKeg"]["connectedDateTime"] = "yesterday";
  EXPECT_THROW(sales::DraftTap::fromJson(bad), JsonReadError);
  // A null keg is a valid state, a tap with nothing connected, so the read succeeds and currentKeg
  // is empty.
  Json free = json;
  free["currentKeg"] = nullptr;
  EXPECT_FALSE(sales::DraftTap::fromJson(free)->currentKeg);
}

// The item part is 01, the 14 digits, 21 and the serial; here 01, 04601234567890, 21 and 5abcdef.
// What follows the separator takes no part in the match, so a scan with a different tail still
// finds its keg.
TEST(TapRecords, AKegLabelMatchesOnItsItemPartOnly) {
  sales::ImportedTapKeg keg;
  keg.id = QStringLiteral("keg1");
  keg.cis = QStringLiteral("0104601234567890215abcdef");
  struct Case {
    const char* name;
    QString scanned;
    bool matches;
  };
  // A match needs all of the item part. The EAN-13 row names the same product but no serial, so it
  // cannot tell one keg from another, and a code that stops at 21 is refused for the same reason.
  // Blanks, a symbology prefix and repeated leading separators are dropped before comparing.
  const Case cases[] = {
      {"same code", u"0104601234567890215abcdef"_qs, true},
      {"symbology, tapGs tail", u"]d2"_qs + u"0104601234567890215abcdef"_qs + tapGs + u"93crypto"_qs, true},
      {"leading tapGs and blanks", u"  "_qs + tapGs + tapGs + u"0104601234567890215abcdef"_qs + tapGs + u"93x "_qs, true},
      {"another serial", u"0104601234567890215abcdeg"_qs, false},
      {"EAN-13", u"4601234567890"_qs, false},
      {"01 and 14 digits without 21", u"0104601234567890"_qs, false},
      {"21 without serial", u"010460123456789021"_qs, false},
      {"other digits", u"01\u0660460123456789021abcdef"_qs, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(keg.matchesBarcode(c.scanned), c.matches);
  }
  // The stored code may carry a prefix and a tail as well, so both sides have to be reduced to the
  // item part, not just the scan.
  keg.cis = u"]C1"_qs + u"0104601234567890215abcdef"_qs + tapGs + u"93tail"_qs;
  EXPECT_TRUE(keg.matchesBarcode(u"0104601234567890215abcdef"_qs));
}

// Holds a complete input that prepares without error, so a test changes one thing and the error it
// gets comes from that change. The input is built in the constructor and not in SetUp, which lets
// a test create a further instance as a plain local object and find it ready.
class TapSalePreparationTest : public ::testing::Test {
 public:
  // The starting sale is one portion of 0.5 of the unit "l" of beer, with one tap that holds beer,
  // under one cloud, organization and business unit. The ids have to agree across the records: the
  // ingredient points at unit "l", the recipe and the keg at "beer".
  TapSalePreparationTest() {
    in.cloudPrefix = QStringLiteral("demo");
    in.fiscalRegister = sales::PrinterDevice::fromJson(
        {{"type", "ATOL"}, {"cloudPrefix", "demo"}, {"organizationId", "org1"}, {"businessUnitId", "bu1"}},
        QStringLiteral("atol"));
    in.organization = sales::Organization::fromJson({{"_id", "org1"}, {"cloudPrefix", "demo"}, {"spotName", "Бар"}});
    in.ingredients = {{u"beer"_qs, u"demo"_qs, u"l"_qs}};
    unit("l", "Литр.", std::nullopt, std::nullopt);
    line = sales::Product::fromJson({{"name", "Светлое 0,5"},
                                     {"alcoholKran", true},
                                     {"businessUnitId", "bu1"},
                                     {"quantity", 1},
                                     {"ingredients", {{{"ingredientId", "beer"}, {"quantity", 0.5}}}}},
                                    QStringLiteral("p1"));
    // The input and the fixture share this product, so a later change through line is seen by
    // prepareLocalTapSale without filling in.lines again.
    in.lines = {line};
    in.taps = {tap("tap1", "keg1", "beer")};
  }
  // Appends a unit, so a test that wants other units clears the list first. Without a root or a
  // weight the key is left out of the JSON, not written as null.
  void unit(const char* id, const char* name, std::optional<const char*> root, std::optional<double> weight) {
    Json j{{"name", name}, {"cloudPrefix", "demo"}};
    if (root) j["rootMeasurementItemId"] = *root;
    if (weight) j["weightInRoot"] = *weight;
    in.measurementItems.push_back(sales::MeasurementItem::fromJson(j, QString::fromLatin1(id)));
  }
  // The default code has a full item part, 01 with 14 digits and 21 with the serial "keg". Tests
  // pass another one to get a keg whose label cannot be used.
  static std::shared_ptr<sales::DraftTap> tap(const char* id, const char* kegId, const char* ingredient,
                                              const char* cis = "0104601234567890215keg") {
    return lagerTap(id, kegId, ingredient, cis);
  }
  // Test leaves TestBody pure virtual, and this empty body makes the fixture a concrete class that
  // can be created by hand. The classes made by TEST_F override it again.
  void TestBody() override {}
  // Puts a new ingredient list into the shared product, so rows from an earlier case are not
  // carried over.
  void recipe(Json rows) { line->ingredients = std::make_shared<Json>(std::move(rows)); }
  TapSaleInput in;
  std::shared_ptr<sales::Product> line;
};

// The unit is named "Литр.", so the name has to be compared without regard to case and without its
// final dot. 0.5 of 1000 ml gives 500.
TEST_F(TapSalePreparationTest, HalfALitreOfACapitalisedLitreWithADotIsFiveHundredMillilitres) {
  const auto p = prepareLocalTapSale(in);
  ASSERT_FALSE(p.error) << p.error->toStdString();
  ASSERT_EQ(p.lines.size(), 1u);
  EXPECT_EQ(p.lines[0].tap->id, u"tap1");
  EXPECT_EQ(p.lines[0].millilitresPerUnit, 500);
}

TEST_F(TapSalePreparationTest, UnitsClimbToTheirRoot) {
  struct Case {
    const char* name;
    const char* rootName;
    double weight;
    std::optional<qint64> ml;
    const char* error;
  };
  // A cup of weight 0.4 under a litre is 0.4 × 1000 = 400 ml. Under a millilitre it is 0.4 ml,
  // which is a volume but not a whole one, hence a different error from the kilogram root. A
  // weight of 0 is a fault of the unit and not a pour of nothing.
  const Case cases[] = {{"0.4 of a litre", "л", 0.4, 400, nullptr},
                        {"0.4 of a millilitre", "мл", 0.4, {}, "INVALID_VOLUME"},
                        {"kilograms", "кг", 0.4, {}, "INVALID_VOLUME_UNIT"},
                        {"weight 0", "л", 0, {}, "INVALID_VOLUME_UNIT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    in.measurementItems.clear();
    unit("root", c.rootName, std::nullopt, std::nullopt);
    unit("cup", "кружка", "root", c.weight);
    in.ingredients = {{u"beer"_qs, u"demo"_qs, u"cup"_qs}};
    recipe(Json::array({{{"ingredientId", "beer"}, {"quantity", 1}}}));
    const auto p = prepareLocalTapSale(in);
    if (c.ml) {
      ASSERT_FALSE(p.error);
      EXPECT_EQ(p.lines[0].millilitresPerUnit, *c.ml);
    } else {
      EXPECT_EQ(p.error, QString::fromLatin1(c.error));
    }
  }
  // Units "a" and "b" name each other as root. Both names are units of volume, yet neither is a
  // root, so the climb has to notice the circle and end with an error.
  in.measurementItems.clear();
  unit("a", "л", "b", 1.0);
  unit("b", "мл", "a", 1.0);
  in.ingredients = {{u"beer"_qs, u"demo"_qs, u"a"_qs}};
  EXPECT_EQ(prepareLocalTapSale(in).error, u"INVALID_VOLUME_UNIT");
}

TEST_F(TapSalePreparationTest, RecipesAndQuantities) {
  struct Case {
    const char* name;
    Json rows;
    double quantity;
    const char* error;  // none: a pour
  };
  // Rows of one ingredient are added up: 0.3 + 0.2 litres is 500 ml. "malt" is not among the
  // loaded ingredients either, yet two ingredients give UNSUPPORTED_RECIPE, so the shape of the
  // recipe is judged before the lookup. The last row has a whole portion of 333 ml, but 1.5 × 333
  // = 499.5 ml for the line is not whole.
  const Case cases[] = {
      {"one ingredient twice", Json::array({{{"ingredientId", "beer"}, {"quantity", 0.3}},
                                            {{"ingredientId", "beer"}, {"quantity", 0.2}}}),
       1, nullptr},
      {"two ingredients", Json::array({{{"ingredientId", "beer"}, {"quantity", 0.3}},
                                       {{"ingredientId", "malt"}, {"quantity", 0.2}}}),
       1, "UNSUPPORTED_RECIPE"},
      {"negative", Json::array({{{"ingredientId", "beer"}, {"quantity", -0.5}}}), 1, "INVALID_RECIPE"},
      {"quantity as text", Json::array({{{"ingredientId", "beer"}, {"quantity", "0.5"}}}), 1, "INVALID_RECIPE"},
      {"only zero", Json::array({{{"ingredientId", "beer"}, {"quantity", 0}}}), 1, "UNSUPPORTED_RECIPE"},
      {"unknown ingredient", Json::array({{{"ingredientId", "wine"}, {"quantity", 0.5}}}), 1, "INGREDIENT_NOT_FOUND"},
      {"line quantity 0", Json::array({{{"ingredientId", "beer"}, {"quantity", 0.5}}}), 0, "INVALID_VOLUME"},
      {"1.5 of 333 ml", Json::array({{{"ingredientId", "beer"}, {"quantity", 0.333}}}), 1.5, "INVALID_VOLUME"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recipe(c.rows);
    // The product lives through the whole loop, so the quantity is set in every case; otherwise
    // the 0 of one row would reach the next.
    line->setQuantity(sales::Number(c.quantity));
    const auto p = prepareLocalTapSale(in);
    if (c.error) {
      EXPECT_EQ(p.error, QString::fromLatin1(c.error));
      EXPECT_TRUE(p.lines.empty());
    } else {
      ASSERT_FALSE(p.error);
      EXPECT_EQ(p.lines[0].millilitresPerUnit, 500);
    }
  }
}

TEST_F(TapSalePreparationTest, RegisterOrganizationAndUnitComeFirst) {
  struct Case {
    const char* name;
    std::function<void(TapSaleInput&)> change;
    const char* error;
  };
  // Each change breaks one link between the register, the organization, the cloud and the line's
  // unit "bu1", and the rest stays valid.
  const Case cases[] = {
      {"printer of another type", [](TapSaleInput& i) { i.fiscalRegister->type = u"ESCPOS"_qs; }, "FISCAL_PRINTER_REQUIRED"},
      {"no register", [](TapSaleInput& i) { i.fiscalRegister.reset(); }, "FISCAL_PRINTER_REQUIRED"},
      {"another cloud", [](TapSaleInput& i) { i.cloudPrefix = u"other"_qs; }, "INVALID_ORGANIZATION"},
      {"register of another organization", [](TapSaleInput& i) { i.fiscalRegister->organizationId = u"org2"_qs; },
       "INVALID_ORGANIZATION"},
      {"register of another unit", [](TapSaleInput& i) { i.fiscalRegister->businessUnitId = u"bu2"_qs; },
       "INVALID_BUSINESS_UNIT"},
      {"sold by weight", [](TapSaleInput& i) { i.lines[0]->sellByWeight = true; }, "UNSUPPORTED_RECIPE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy of the input would share the product pointers, and sellByWeight set in one case would
    // stay set in the others. A fresh fixture has its own records.
    TapSalePreparationTest fresh;
    c.change(fresh.in);
    EXPECT_EQ(prepareLocalTapSale(fresh.in).error, QString::fromLatin1(c.error));
  }
  // Lines that are not draught are not looked at, whatever the register.
  line->alcoholKran = false;
  in.fiscalRegister.reset();
  const auto p = prepareLocalTapSale(in);
  // No error together with no lines means there is nothing to pour, which is a normal result.
  EXPECT_FALSE(p.error);
  EXPECT_TRUE(p.lines.empty());
}

// With no choice made, two taps that hold the ingredient give SELECT_TAP and the list to choose
// from; tap3 holds malt and is left out. A choice is stored by product id and names a keg, not a
// tap.
TEST_F(TapSalePreparationTest, TapsToChooseFromAndTheChosenKeg) {
  in.taps = {tap("tap1", "keg1", "beer"), tap("tap2", "keg2", "beer"), tap("tap3", "keg3", "malt")};
  auto p = prepareLocalTapSale(in);
  EXPECT_EQ(p.error, u"SELECT_TAP");
  ASSERT_EQ(p.taps.size(), 2u);
  EXPECT_EQ(p.taps[1]->id, u"tap2");
  in.chosenKegs[u"p1"_qs] = u"keg2"_qs;
  p = prepareLocalTapSale(in);
  ASSERT_FALSE(p.error);
  EXPECT_EQ(p.lines[0].tap->id, u"tap2");
  // keg3 is connected, but it holds malt, so choosing it for a beer line fails just as an unknown
  // keg would.
  in.chosenKegs[u"p1"_qs] = u"keg3"_qs;
  EXPECT_EQ(prepareLocalTapSale(in).error, u"KEG_NOT_FOUND");

  in.chosenKegs.clear();
  // Both kegs hold beer, but neither code has an item part. They are dropped before candidates are
  // counted, so the result is KEG_NOT_FOUND and not a choice between two.
  in.taps = {tap("demo", "kegD", "beer", "ZM2-DEMO-KEG-1"), tap("empty", "kegE", "beer", "")};
  EXPECT_EQ(prepareLocalTapSale(in).error, u"KEG_NOT_FOUND");
}

TEST_F(TapSalePreparationTest, WholeMillilitresWithinTheSafeIntegersAndTheCloudsUnitNames) {
  Json account{{"language", "en-GB"}};
  // Copied before the cloud's unit names are set, so it keeps the names the input starts with.
  const TapSaleInput russian = in;
  in.cloudLitre = ui::AppStrings::cloudMeasurementItemName(u"литр"_qs, &account);
  in.cloudLitreShort = ui::AppStrings::cloudMeasurementItemName(u"л"_qs, &account);
  in.cloudMillilitre = ui::AppStrings::cloudMeasurementItemName(u"мл"_qs, &account);
  struct Case {
    const char* name;
    const char* root;
    double quantity;  // of the root unit, per one unit of the line
    std::optional<qint64> ml;
  };
  // Names are trimmed, lowered and freed of their dot, so " L. " is a litre. 330.0000004 ml
  // differs from 330 by 0.0000004 and is rounded, while a difference of 0.00001 is refused. The
  // upper limit is 2^53 − 1; the next row uses 2^54, which a double holds exactly.
  const Case cases[] = {
      {"litre", "Litre", 0.5, 500},
      {"l.", " L. ", 0.25, 250},
      {"ml", "ml", 330, 330},
      {"within the tolerance", "ml", 330.0000004, 330},
      {"outside the tolerance", "ml", 330.00001, std::nullopt},
      {"the largest safe integer", "ml", 9007199254740991.0, 9007199254740991},
      {"beyond it", "ml", 9007199254740992.0 * 2, std::nullopt},
      {"kilogram", "kg", 1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    in.measurementItems.clear();
    unit("root", c.root, std::nullopt, std::nullopt);
    in.ingredients = {{u"beer"_qs, u"demo"_qs, u"root"_qs}};
    recipe(Json::array({{{"ingredientId", "beer"}, {"quantity", c.quantity}}}));
    const auto p = prepareLocalTapSale(in);
    if (c.ml) {
      ASSERT_FALSE(p.error) << p.error->toStdString();
      EXPECT_EQ(p.lines[0].millilitresPerUnit, *c.ml);
    } else {
      // The table marks just that there is no volume, so either error will do: the kilogram fails
      // on its unit, the others on the amount.
      EXPECT_TRUE(p.error == u"INVALID_VOLUME" || p.error == u"INVALID_VOLUME_UNIT");
      EXPECT_TRUE(p.lines.empty());
    }
  }
  // Under a Russian cloud an English name is no unit of volume.
  TapSaleInput other = russian;
  // The copy shares the product with the fixture, so its recipe is the one the loop set last, a
  // quantity of 1. The error therefore comes from the unit's name alone.
  other.measurementItems.clear();
  other.measurementItems.push_back(sales::MeasurementItem::fromJson(Json{{"name", "litre"}, {"cloudPrefix", "demo"}}, u"root"_qs));
  other.ingredients = {{u"beer"_qs, u"demo"_qs, u"root"_qs}};
  EXPECT_EQ(prepareLocalTapSale(other).error, u"INVALID_VOLUME_UNIT");
}

// Tap "b" with keg2 stands before "a" with keg1, so sorting by tap or by keg would change the
// result. The free tap between them has no keg to look into and has to be passed over, both when a
// chosen keg is searched for and when candidates are gathered.
TEST_F(TapSalePreparationTest, TheCandidatesComeInTheOrderOfTheLoadedTaps) {
  in.taps = {tap("b", "keg2", "beer"), tap("free", "x", "malt"), tap("a", "keg1", "beer")};
  in.taps[1]->currentKeg.reset();
  in.chosenKegs[u"p1"_qs] = u"nothing"_qs;
  EXPECT_EQ(prepareLocalTapSale(in).error, u"KEG_NOT_FOUND");
  in.chosenKegs.clear();
  const auto p = prepareLocalTapSale(in);
  ASSERT_EQ(p.error, u"SELECT_TAP");
  ASSERT_EQ(p.taps.size(), 2u);
  EXPECT_EQ(p.taps[0]->id, u"b");
  EXPECT_EQ(p.taps[1]->id, u"a");
  EXPECT_TRUE(p.lines.empty());
}

}  // namespace
}  // namespace zelmora::testing
