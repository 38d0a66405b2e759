/*
 * Pins how a product is read, written and copied, and the rules for its quantity, category ids and
 * marking codes. The reading tests start from a minimal text with just a name, or from the sample
 * product_catalog.json, and compare written text. The copy tests use the same sample and rely on
 * values inside it, such as an option quantity of 2 and a discount amount of 5.5, so a change to
 * the sample affects them too. Tables of cases carry a label that is printed on failure.
 */
#include "records/product.h"

#include "record_test_support.h"

using namespace zelmora;
using namespace zelmora::sales;
using zelmora::testing::BadRead;
using zelmora::testing::js;
using zelmora::testing::readSample;

TEST(ProductJson, CatalogSampleRoundTripsByteForByte) {
  const std::string text = readSample("product_catalog.json");
  const auto p = Product::fromJson(parseJson(text), "prod1");
  // The sample must hold exactly what the writer produces, including key order, spacing and number
  // form, or this comparison fails even when the content is equal.
  EXPECT_EQ(jsonText(p->toJson()), text);
}

TEST(ProductJson, NameOnlyGivesDefaults) {
  const auto p = Product::fromJson(js(R"({"name":"Чай"})"), "id1");
  EXPECT_TRUE(p->barcodes.isEmpty());
  EXPECT_TRUE(p->availableMap->empty());
  EXPECT_TRUE(p->pricesPerOrganization->empty());
  EXPECT_FALSE(p->alcohol);
  EXPECT_FALSE(p->ignoreMarkCheckError);
  EXPECT_EQ(p->selectedQuantity, Number(0));
  // An optional member that was not in the text stays unset, which is different from the false or
  // 0 that the members above fall back to.
  EXPECT_FALSE(p->hidden.has_value());
  EXPECT_FALSE(p->preorder.has_value());
  EXPECT_FALSE(p->quantity.has_value());
  const Json out = p->toJson();
  // Missing data is written in three ways: these keys are left out, kcalDetails becomes null, and
  // modifiers becomes an empty list.
  EXPECT_FALSE(out.contains("appliedDiscounts"));
  EXPECT_FALSE(out.contains("giftCertificate"));
  EXPECT_FALSE(out.contains("giftCertificatePurchase"));
  EXPECT_FALSE(out.contains("fiscalReturnQuantity"));
  EXPECT_TRUE(out["kcalDetails"].is_null());
  EXPECT_EQ(out["modifiers"], Json::array());
  EXPECT_EQ(out["_id"], "id1");
  // Written and read again, nothing changes.
  EXPECT_EQ(jsonText(Product::fromJson(out, "id1")->toJson()), jsonText(out));
}

TEST(ProductJson, ExactlyTrueFlagsAndLooseGiftPurchase) {
  // For these two flags anything but a JSON true reads as false, and a gift purchase that is not
  // an object is dropped. Other flags are strict: alcohol given as text fails the read in the next
  // test.
  const auto p = Product::fromJson(
      js(R"({"name":"x","ignoreMarkCheckError":"true","giftCertificate":1,"giftCertificatePurchase":"no"})"), "i");
  EXPECT_FALSE(p->ignoreMarkCheckError);
  EXPECT_FALSE(p->giftCertificate);
  EXPECT_EQ(p->giftCertificatePurchase, nullptr);
  EXPECT_FALSE(p->isGiftCertificate());
  // A purchase object is enough to make the product a gift certificate, without the
  // giftCertificate flag.
  const auto g = Product::fromJson(js(R"({"name":"x","giftCertificatePurchase":{"senderName":"A"}})"), "i");
  EXPECT_TRUE(g->isGiftCertificate());
}

TEST(ProductJson, WrongKindsFail) {
  const BadRead cases[] = {
      {"no name", [](Json& j) { j.erase("name"); }},
      {"number among barcodes", [](Json& j) { j["barcodes"] = Json::array({"1", 2}); }},
      {"text field with a number", [](Json& j) { j["realId"] = 5; }},
      {"price as text", [](Json& j) { j["price"] = "10"; }},
      {"default-false flag as text", [](Json& j) { j["alcohol"] = "true"; }},
      {"hidden as a number", [](Json& j) { j["hidden"] = 0; }},
      {"price map with text", [](Json& j) { j["pricesPerOrganization"] = js(R"({"o":"1"})"); }},
      {"available map a list", [](Json& j) { j["availableMap"] = Json::array(); }},
      {"modifier without _id", [](Json& j) { j["modifiers"] = js(R"([{"realId":"r","name":"n"}])"); }},
      {"modifier without realId", [](Json& j) { j["modifiers"] = js(R"([{"_id":"m","name":"n"}])"); }},
      {"marking code without reqId", [](Json& j) { j["kmCodesObjects"] = js(R"([{"code":"c","reqTimestamp":1}])"); }},
      {"discount element a text", [](Json& j) { j["discountsAvailable"] = Json::array({"d"}); }},
      {"applied cents real", [](Json& j) {
         // The amount is whole, but the real notation 12.0 is refused for cents.
         j["appliedDiscount"] = js(R"({"name":"d","type":"percentage","amount":1,"appliedTotalCents":12.0})");
       }},
      {"kcal details a list", [](Json& j) { j["kcalDetails"] = Json::array(); }},
      {"modifiersAvailable with a number", [](Json& j) { j["modifiersAvailable"] = Json::array({1}); }},
  };
  for (const auto& c : cases) {
    // Each case edits a fresh minimal product, so the failure can come from that one edit alone.
    Json j = js(R"({"name":"x"})");
    c.mutate(j);
    EXPECT_THROW(Product::fromJson(j, "i"), JsonReadError) << c.what;
  }
  // Null entries are allowed where the record says so.
  const auto p = Product::fromJson(js(R"({"name":"x","modifiersAvailable":[null,"m"],"discountsAvailable":[null]})"), "i");
  // The two lists treat null differently: modifiersAvailable keeps the entry and has size 2, while
  // discountsAvailable skips it and ends up empty.
  EXPECT_EQ(p->modifiersAvailable.size(), 2u);
  EXPECT_TRUE(p->discountsAvailable.empty());
}

TEST(ProductQuantity, WholeRealsBecomeIntegers) {
  Product p;
  // A real with no fraction is stored as an integer, so 3.0 is written as 3 and not 3.0. The
  // reader applies the same rule to 2.0 below, while 0.5 stays real.
  p.setQuantity(Number(3.0));
  EXPECT_TRUE(p.quantity->isInteger());
  EXPECT_EQ(jsonText(p.quantity->toJson()), "3");
  p.setQuantity(Number(0.5));
  EXPECT_FALSE(p.quantity->isInteger());
  p.setQuantity(std::nullopt);
  EXPECT_FALSE(p.quantity.has_value());
  EXPECT_TRUE(Product::fromJson(js(R"({"name":"x","quantity":2.0})"), "i")->quantity->isInteger());
}

TEST(ProductCopy, OwnListsSharedMaps) {
  const auto src = Product::fromJson(parseJson(readSample("product_catalog.json")), "prod1");
  const auto copy = src->makeCopy();
  // Edits inside the copied modifiers, options and discounts must not reach the source, so those
  // records are copied at every level touched here.
  copy->modifiers[0]->options[0]->appliedQuantity = 5;
  copy->discountsAvailable[0]->amount = 1;
  copy->barcodes.push_back("x");
  // Recipe rows are shared and never changed in place: a copy replaces its list.
  EXPECT_EQ(copy->ingredients.get(), src->ingredients.get());
  copy->ingredients = std::make_shared<const Json>(Json::array());
  EXPECT_EQ(src->modifiers[0]->options[0]->appliedQuantity, Number(2));
  EXPECT_EQ(src->discountsAvailable[0]->amount, Number(5.5));
  EXPECT_EQ(src->barcodes.size(), 1);
  EXPECT_EQ(jsonText((*src->ingredients)[0]["quantity"]), "0.2");
  // The per-organization maps and the nutrition record are shared.
  copy->pricesPerOrganization->set("org1", Number(1));
  (*copy->availableMap)["org9"] = true;
  // The source sees the price and the availability written through the copy, because both products
  // hold the same maps. Changing either map on a copy therefore changes the source as well.
  EXPECT_EQ(src->pricesPerOrganization->find("org1")->value(), Number(1));
  EXPECT_TRUE(src->isAvailableIn("org9"));
  EXPECT_EQ(copy->kcalDetails.get(), src->kcalDetails.get());
  // An option copy shares its maps with the source option too.
  EXPECT_EQ(copy->modifiers[0]->options[0]->availableMap.get(), src->modifiers[0]->options[0]->availableMap.get());
}

TEST(ProductCopy, WritesAsTheSourceWithItsOwnDiscountRecords) {
  const auto src = Product::fromJson(parseJson(readSample("product_catalog.json")), "prod1");
  const auto chosen = std::make_shared<Discount>();
  chosen->id = QStringLiteral("d1");
  chosen->type = QStringLiteral("percentage");
  chosen->amount = Number(10);
  // The list holds the same record as chosen, so comparing with chosen below proves that makeCopy
  // created a new one.
  src->appliedDiscounts = DiscountList{chosen};
  src->appliedDiscount = chosen->makeCopy();
  const auto copy = src->makeCopy();
  EXPECT_EQ(jsonText(copy->toJson()), jsonText(src->toJson()));
  ASSERT_EQ(copy->appliedDiscounts->size(), 1u);
  EXPECT_NE(copy->appliedDiscounts->front().get(), chosen.get());
  EXPECT_NE(copy->appliedDiscount.get(), src->appliedDiscount.get());
  EXPECT_NE(copy->modifiers[0].get(), src->modifiers[0].get());
  EXPECT_NE(copy->discountsAvailable[0].get(), src->discountsAvailable[0].get());
  // A copy without a selection list stays without one.
  src->appliedDiscounts.reset();
  EXPECT_FALSE(src->makeCopy()->appliedDiscounts.has_value());
}

TEST(ProductCategoryIds, TrimmedDistinctOrFallback) {
  Product p;
  // Blank entries and the second A are dropped, and the first-seen order is kept. The single
  // category is consulted when the list is empty; it is returned with its spaces, as " C ", unless
  // it is blank.
  p.categories = {"A", "", "B", "  ", "A"};
  EXPECT_EQ(p.categoryIds(), QStringList({"A", "B"}));
  p.categories.clear();
  p.category = " C ";
  EXPECT_EQ(p.categoryIds(), QStringList({" C "}));
  p.category = "  ";
  EXPECT_TRUE(p.categoryIds().isEmpty());
}

TEST(ProductMarking, CompleteCodes) {
  auto code = [](const char* text, std::optional<qint64> portion = std::nullopt) {
    auto k = std::make_shared<CheckedKmCode>();
    k->reqId = "r";
    k->code = text;
    // A portion turns the code into a draught one with keg data; a code without it has none of the
    // three keg fields.
    if (portion) {
      k->kegId = "keg";
      k->kegCis = "cis";
      k->portionMl = portion;
    }
    return k;
  };
  struct Case {
    const char* what;
    bool needCheckMark, ignoreError, kran;
    double quantity;
    std::vector<std::shared_ptr<CheckedKmCode>> codes;
    bool complete;
  };
  // A product is complete when its distinct, non-blank codes match the quantity: two equal codes
  // count once against 2, and one code cannot match 1.5. Draught goods need codes even with
  // needCheckMark off, each with a portion above zero, and the ignore flag does not excuse them.
  const Case cases[] = {
      {"no marking needed", false, false, false, 2, {}, true},
      {"two equal codes", true, false, false, 2, {code("a"), code("a")}, false},
      {"two different codes", true, false, false, 2, {code("a"), code("b")}, true},
      {"blank code", true, false, false, 1, {code(" ")}, false},
      {"fractional quantity", true, false, false, 1.5, {code("a")}, false},
      {"ignored errors", true, true, false, 2, {}, true},
      {"draught with a zero portion", false, false, true, 2, {code("a", 500), code("b", 0)}, false},
      {"draught complete", false, false, true, 2, {code("a", 500), code("b", 500)}, true},
      {"draught ignores the ignore flag", true, true, true, 1, {}, false},
  };
  for (const auto& c : cases) {
    Product p;
    p.needCheckMark = c.needCheckMark;
    p.ignoreMarkCheckError = c.ignoreError;
    p.alcoholKran = c.kran;
    p.setQuantity(Number(c.quantity));
    p.kmCodesObjects = c.codes;
    EXPECT_EQ(p.hasCompleteMarkingCodes(), c.complete) << c.what;
  }
}
