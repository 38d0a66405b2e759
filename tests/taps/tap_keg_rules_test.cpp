// The tap form's keg rules: the litre text of a keg, the ingredient found
// from a keg's GTIN, and the checked bodies of a connection and of a keg
// operation with their refusal codes in order.

#include "state/taps/tap_keg_rules.h"

#include "services/taps/taps_repository.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zelmora::testing {
namespace {

using namespace taps;

// Runs the keg rule functions on inputs built by hand and compares their results, refusal codes
// and JSON text with fixed expectations. The factories connection() and operation() return a
// filled-in input, and a table of cases then changes a fresh copy before the body builder sees it.
// This helper turns the builder's outcome into one string: the text of a TapsRequestError, or
// "accepted" when nothing is thrown. An exception of another type is not caught here, so it fails
// the test instead of passing as a refusal code. Refused cases also fix the order of the checks,
// because some inputs break more than one rule.
std::string refusalOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const TapsRequestError& e) {
    return e.what();
  }
  return "accepted";
}

// The name is read as UTF-8 because the tests pass Cyrillic text; the id is plain Latin-1. The
// barcode list is taken by value and moved into the new ingredient.
std::shared_ptr<catalog::Ingredient> ruleIngredient(const char* id, const char* name, QStringList barcodes) {
  auto i = std::make_shared<catalog::Ingredient>();
  i->id = QString::fromLatin1(id);
  i->name = QString::fromUtf8(name);
  i->barcodes = std::move(barcodes);
  return i;
}

// A whole number keeps ".0", so 30 becomes "30.0", while a fraction gets no padding: 12.5 stays
// "12.5". A value written with an exponent gets no added point, as 1e21 shows.
TEST(TapKegRules, ShortestDecimalTextKeepsAPointOnWholeLitres) {
  const std::pair<double, const char*> cases[] = {{30, "30.0"}, {12.5, "12.5"}, {0.1, "0.1"}, {0.125, "0.125"},
                                                  {50, "50.0"}, {1e21, "1e+21"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(shortestDecimalText(value), QString::fromLatin1(text)) << value;
}

// A GTIN is trimmed and then filled with zeros on the left to 14 digits, so the 8 digits
// "12345670" get six zeros in front. The lengths 8, 12, 13 and 14 pass; 11 and 15 digits, a
// letter, an empty text and zeros alone give no GTIN.
TEST(TapKegRules, AKegGtinNamesTheOneIngredientWithThatBarcode) {
  struct Case {
    const char* gtin;
    // An empty optional means that the text must yield no GTIN at all, which is different from
    // yielding an empty one.
    std::optional<const char*> gtin14;
  };
  const Case gtins[] = {{"4607000000126", "04607000000126"}, {" 04607000000126 ", "04607000000126"},
                        {"12345670", "00000012345670"},      {"123456789012", "00123456789012"},
                        {"00000000000000", std::nullopt},    {"12345678901", std::nullopt},
                        {"460700000012a", std::nullopt},     {"123456789012345", std::nullopt},
                        {"", std::nullopt}};
  for (const Case& c : gtins) {
    const auto got = kegGtin14(QString::fromLatin1(c.gtin));
    if (c.gtin14) {
      // The assertion stops the test before the next line would dereference an empty optional.
      ASSERT_TRUE(got) << c.gtin;
      EXPECT_EQ(*got, QString::fromLatin1(*c.gtin14)) << c.gtin;
    } else {
      EXPECT_FALSE(got) << c.gtin;
    }
  }

  // The matching barcode is the second in the list and is stored with 14 digits, while the lookup
  // uses 13. It is found only if the whole list is searched and both sides are brought to the same
  // length.
  const auto beer = ruleIngredient("ing-beer", "Пиво", {QStringLiteral("2000000000015"), QStringLiteral("04607000000126")});
  const auto milk = ruleIngredient("ing-milk", "Молоко", {QStringLiteral("4600000000011")});
  // Holds the same GTIN as the beer but written with 13 digits. The two count as equal, so the
  // lookup is ambiguous and must return null, not whichever ingredient comes first.
  const auto twin = ruleIngredient("ing-twin", "Пиво 2", {QStringLiteral("4607000000126")});
  // Eight zeros padded to 14 would equal the all-zero GTIN that a demo connection sends. Such a
  // barcode must therefore never link a keg to this ingredient.
  const auto zeros = ruleIngredient("ing-zero", "Ноль", {QStringLiteral("00000000")});
  EXPECT_EQ(ingredientForKegGtin({milk, beer}, QStringLiteral("4607000000126")), beer) << "13 digits against 14";
  EXPECT_EQ(ingredientForKegGtin({milk, beer, twin}, QStringLiteral("4607000000126")), nullptr) << "two ingredients";
  EXPECT_EQ(ingredientForKegGtin({milk, zeros}, QStringLiteral("00000000000000")), nullptr) << "only zeros";
  EXPECT_EQ(ingredientForKegGtin({milk}, QStringLiteral("4607000000126")), nullptr);
}

// Gives a connection that kegConnectBody accepts as it stands, so a refusal in the table comes
// from the one change made to it. The spaces around the ingredient's name are there for the body
// test, which expects them trimmed.
KegConnectInput connection() {
  KegConnectInput in;
  in.operationId = QStringLiteral("0b8f3f4e-5a47-4f3e-9d84-2f6e8b1a7c10");
  in.tapId = QStringLiteral("demo-tap-3");
  in.kegChosen = true;
  in.capacityLitres = 30;
  in.cis = QStringLiteral("0104607000000126215KEG0001");
  in.gtin = QStringLiteral("4607000000126");
  in.businessUnitId = QStringLiteral("demo-bu-1");
  in.ingredientId = QStringLiteral("ing-beer");
  in.ingredient = ruleIngredient("ing-beer", "  Пиво светлое разливное ", {});
  // A fixed moment keeps the expiry cases independent of the day on which the tests run.
  in.now = DateTime::utc(2026, 12, 17, 8, 0);
  return in;
}

// An input with nothing filled in must report INVALID_QUANTITY, which puts the keg and capacity
// check before those of the legal entity and the ingredient. Capacity must be finite, above zero
// and have at most three decimals: 30.125 passes and 30.0005 does not. An expiry equal to the
// current moment is already too late.
TEST(TapKegRules, TheConnectionIsCheckedInOrderAndSentInKeyOrder) {
  struct Case {
    const char* what;
    std::function<void(KegConnectInput&)> change;
    const char* code;
  };
  const Case cases[] = {
      {"no keg, nothing else either", [](KegConnectInput& in) { in = KegConnectInput{}; }, "INVALID_QUANTITY"},
      {"no capacity", [](KegConnectInput& in) { in.capacityLitres.reset(); }, "INVALID_QUANTITY"},
      {"four decimals", [](KegConnectInput& in) { in.capacityLitres = 30.0005; }, "INVALID_QUANTITY"},
      {"zero", [](KegConnectInput& in) { in.capacityLitres = 0; }, "INVALID_QUANTITY"},
      {"infinite", [](KegConnectInput& in) { in.capacityLitres = std::numeric_limits<double>::infinity(); },
       "INVALID_QUANTITY"},
      {"no legal entity", [](KegConnectInput& in) { in.businessUnitId.reset(); }, "INVALID_BUSINESS_UNIT"},
      {"no ingredient found", [](KegConnectInput& in) { in.ingredient = nullptr; }, "INVALID_INGREDIENT"},
      {"a blank name", [](KegConnectInput& in) { in.ingredient = ruleIngredient("x", "  ", {}); }, "INVALID_INGREDIENT"},
      {"expiry now", [](KegConnectInput& in) { in.expires = in.now; }, "INVALID_EXPIRY_DATE"},
      {"three decimals", [](KegConnectInput& in) { in.capacityLitres = 30.125; }, "accepted"},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so a field cleared by one case cannot cause the refusal of the
    // next.
    KegConnectInput in = connection();
    c.change(in);
    EXPECT_EQ(refusalOf([&] { kegConnectBody(in); }), c.code) << c.what;
  }

  // Comparing the dumped text checks the key order and the number format as well as the values:
  // the capacity must appear as 30.0, not 30. A connection without an expiry has no
  // expiresDateTime key, rather than a null.
  EXPECT_EQ(kegConnectBody(connection()).dump(),
            R"({"operationId":"0b8f3f4e-5a47-4f3e-9d84-2f6e8b1a7c10","tapId":"demo-tap-3","keg":{)"
            R"("cis":"0104607000000126215KEG0001","gtin":"4607000000126","productName":"Пиво светлое разливное",)"
            R"("capacityLitres":30.0,"businessUnitId":"demo-bu-1","ingredientId":"ing-beer"}})");
  KegConnectInput demo = connection();
  // In the demo cloud the scanned code and GTIN are replaced. The code is a fixed prefix followed
  // by the operation id, so a repeat with the same operation id carries the same keg code, and the
  // GTIN becomes 14 zeros.
  demo.demoCloud = true;
  // The expiry is handed over in local time, while the body must name the same instant in UTC.
  demo.expires = DateTime::utc(2026, 12, 18, 8, 0).toLocal();
  const Json body = kegConnectBody(demo);
  EXPECT_EQ(body["keg"]["cis"], "ZM2-DEMO-KEG-0b8f3f4e-5a47-4f3e-9d84-2f6e8b1a7c10");
  EXPECT_EQ(body["keg"]["gtin"], "00000000000000");
  EXPECT_EQ(body["keg"]["expiresDateTime"], "2026-12-18T08:00:00.000Z") << "sent in UTC";
}

// The keg starts with 32.75 litres left, a code without the demo prefix, and neither a quantity
// nor a reason. A pour case has to add the quantity, and a finish case the reason, before the
// input can be accepted.
KegOperationInput operation(const char* mode) {
  KegOperationInput in;
  in.operationId = QStringLiteral("op-1");
  in.tapId = QStringLiteral("demo-tap-4");
  in.kegId = QStringLiteral("demo-keg-2");
  in.kegCis = QStringLiteral("010460000000002221DEMOKEG0002");
  in.remainingLitres = 32.75;
  in.mode = QString::fromLatin1(mode);
  return in;
}

// For a pour the quantity is checked first: the opening case also has a real keg in the demo
// cloud, which would give CZ_NOT_CONNECTED, yet INVALID_QUANTITY is reported. For a finish the
// remainder comes before the reason, since the negative remainder case has no reason either.
TEST(TapKegRules, AKegOperationIsCheckedInOrder) {
  const QString pad = QStringLiteral(" ");
  struct Case {
    const char* what;
    const char* mode;
    std::function<void(KegOperationInput&)> change;
    const char* code;
  };
  const Case cases[] = {
      {"a pour of nothing", "sale", [](KegOperationInput& in) { in.demoCloud = true; }, "INVALID_QUANTITY"},
      {"a pour of 0", "sale", [](KegOperationInput& in) { in.quantity = QStringLiteral("0"); }, "INVALID_QUANTITY"},
      {"a pour of text", "sale", [](KegOperationInput& in) { in.quantity = QStringLiteral("abc"); },
       "INVALID_QUANTITY"},
      {"a pour of four decimals", "sale", [](KegOperationInput& in) { in.quantity = QStringLiteral("0,0005"); },
       "INVALID_QUANTITY"},
      {"a pour outside the demo cloud", "sale", [](KegOperationInput& in) { in.quantity = QStringLiteral("0,5"); },
       "CZ_NOT_CONNECTED"},
      {"a pour of a real keg in the demo cloud", "sale",
       [](KegOperationInput& in) {
         // The typed text uses a decimal comma and is read as 0.5, so the quantity passes. The
         // refusal comes from the keg's code: a pour needs both the demo cloud and a demo keg.
         in.quantity = QStringLiteral("0,5");
         in.demoCloud = true;
       },
       "CZ_NOT_CONNECTED"},
      {"a negative remainder", "finish", [](KegOperationInput& in) { in.remainingLitres = -1; }, "INVALID_QUANTITY"},
      {"no reason", "finish", [](KegOperationInput&) {}, "LOSS_REASON_REQUIRED"},
      {"an unknown reason", "finish", [](KegOperationInput& in) { in.reason = QStringLiteral("GIFT"); },
       "LOSS_REASON_REQUIRED"},
      {"other without a comment", "finish",
       [](KegOperationInput& in) {
         // This reason needs a comment, and one made only of spaces counts as missing.
         in.reason = QStringLiteral("OTHER");
         in.comment = QStringLiteral("   ");
       },
       "LOSS_COMMENT_REQUIRED"},
      {"1000 characters", "finish",
       [](KegOperationInput& in) {
         // The limit of 1000 characters is inclusive.
         in.reason = QStringLiteral("OWN_USE");
         in.comment = QString(1000, QLatin1Char('x'));
       },
       "accepted"},
      {"1001 counting a space", "finish",
       [pad](KegOperationInput& in) {
         // The length is measured before trimming. The comment would fit once its last space was
         // dropped, but it is refused as 1001 characters.
         in.reason = QStringLiteral("OWN_USE");
         in.comment = QString(1000, QLatin1Char('x')) + pad;
       },
       "INVALID_COMMENT"},
      {"retail cost of 10.555", "finish",
       [](KegOperationInput& in) {
         // The cost is present but has three decimals, one more than a rouble amount may have.
         in.reason = QStringLiteral("RETAIL");
         in.kegCost = QStringLiteral("10.555");
       },
       "INVALID_WRITEOFF_DETAILS"},
      {"retail without a cost", "finish", [](KegOperationInput& in) { in.reason = QStringLiteral("RETAIL"); },
       "INVALID_WRITEOFF_DETAILS"},
      {"a donation without a tax id", "finish",
       [](KegOperationInput& in) {
         // The cost is valid here, so the refusal can come only from the absent tax id.
         in.reason = QStringLiteral("DONATION");
         in.kegCost = QStringLiteral("150,5");
       },
       "INVALID_WRITEOFF_DETAILS"},
      {"a tax id of 11 digits", "finish",
       [](KegOperationInput& in) {
         in.reason = QStringLiteral("DONATION");
         in.kegCost = QStringLiteral("150");
         in.buyerInn = QStringLiteral("12345678901");
       },
       "INVALID_WRITEOFF_DETAILS"},
      {"a tax id with a space inside", "finish",
       [](KegOperationInput& in) {
         // There are ten digits once the space is ignored, but an inner space is not removed.
         // Spaces around the tax id are, as the donation in the next test shows.
         in.reason = QStringLiteral("DONATION");
         in.kegCost = QStringLiteral("150");
         in.buyerInn = QStringLiteral("12345 67890");
       },
       "INVALID_WRITEOFF_DETAILS"},
      {"a contract id of 255", "finish",
       [](KegOperationInput& in) {
         // 255 characters is the longest contract id that passes.
         in.reason = QStringLiteral("STATE_CONTRACT");
         in.stateContractId = QString(255, QLatin1Char('7'));
       },
       "accepted"},
      {"256 with a space at the end", "finish",
       [pad](KegOperationInput& in) {
         // As with the comment, the trailing space counts towards the limit, although the id is
         // trimmed when it is sent.
         in.reason = QStringLiteral("STATE_CONTRACT");
         in.stateContractId = QString(255, QLatin1Char('7')) + pad;
       },
       "INVALID_WRITEOFF_DETAILS"},
      {"a blank contract id", "finish",
       [](KegOperationInput& in) {
         in.reason = QStringLiteral("STATE_CONTRACT");
         in.stateContractId = QStringLiteral("  ");
       },
       "INVALID_WRITEOFF_DETAILS"},
      {"no country", "finish", [](KegOperationInput& in) { in.reason = QStringLiteral("EAS_TRADE"); },
       "INVALID_WRITEOFF_DETAILS"},
      {"the demo cloud asks no details", "finish",
       [](KegOperationInput& in) {
         // Neither cost nor tax id is set, which outside the demo cloud would refuse a donation.
         in.reason = QStringLiteral("DONATION");
         in.demoCloud = true;
       },
       "accepted"},
      {"an empty keg asks no reason", "finish", [](KegOperationInput& in) { in.remainingLitres = 0; }, "accepted"},
  };
  for (const Case& c : cases) {
    KegOperationInput in = operation(c.mode);
    c.change(in);
    EXPECT_EQ(refusalOf([&] { kegOperationBody(in); }), c.code) << c.what;
  }
}

// A finish sends the whole remainder as its quantity, and a pour sends the typed amount. Details
// typed for a reason chosen earlier must not reach the cloud, so the writeoffDetails object is
// built from the current reason alone and left out when that reason asks for none. Reason and
// comment stay in the body as empty strings when unset.
TEST(TapKegRules, AKegOperationSendsOnlyTheDetailsItsReasonAsks) {
  struct Case {
    const char* what;
    const char* mode;
    std::function<void(KegOperationInput&)> change;
    const char* body;
  };
  const Case cases[] = {
      {"a donation", "finish",
       [](KegOperationInput& in) {
         // The contract id belongs to another reason and must vanish from the body. The cost
         // "150,5" is sent as the number 150.5, whereas the tax id stays text and loses its outer
         // spaces.
         in.reason = QStringLiteral("DONATION");
         in.comment = QStringLiteral("  в приют  ");
         in.kegCost = QStringLiteral("150,5");
         in.buyerInn = QStringLiteral(" 1234567890 ");
         in.stateContractId = QStringLiteral("hidden");
       },
       R"({"operationId":"op-1","tapId":"demo-tap-4","kegId":"demo-keg-2","type":"finish","quantityLitres":32.75,)"
       R"("reason":"DONATION","comment":"в приют","writeoffDetails":{"productCostRub":150.5,"buyerInn":"1234567890"}})"},
      {"a change to own use after a typed cost", "finish",
       [](KegOperationInput& in) {
         // Own use takes no cost, so the body has no writeoffDetails key at all instead of an
         // empty object.
         in.reason = QStringLiteral("OWN_USE");
         in.kegCost = QStringLiteral("150");
       },
       R"({"operationId":"op-1","tapId":"demo-tap-4","kegId":"demo-keg-2","type":"finish","quantityLitres":32.75,)"
       R"("reason":"OWN_USE","comment":""})"},
      {"a cross-border sale to Kazakhstan", "finish",
       [](KegOperationInput& in) {
         in.reason = QStringLiteral("EAS_TRADE");
         in.destinationCountryCode = QStringLiteral("398");
       },
       R"({"operationId":"op-1","tapId":"demo-tap-4","kegId":"demo-keg-2","type":"finish","quantityLitres":32.75,)"
       R"("reason":"EAS_TRADE","comment":"","writeoffDetails":{"destinationCountryCode":"398"}})"},
      {"a state contract", "finish",
       [](KegOperationInput& in) {
         in.reason = QStringLiteral("STATE_CONTRACT");
         in.stateContractId = QStringLiteral(" GK-17 ");
       },
       R"({"operationId":"op-1","tapId":"demo-tap-4","kegId":"demo-keg-2","type":"finish","quantityLitres":32.75,)"
       R"("reason":"STATE_CONTRACT","comment":"","writeoffDetails":{"stateContractId":"GK-17"}})"},
      {"an empty keg", "finish", [](KegOperationInput& in) { in.remainingLitres = 0; },
       R"({"operationId":"op-1","tapId":"demo-tap-4","kegId":"demo-keg-2","type":"finish","quantityLitres":0.0,)"
       R"("reason":"","comment":""})"},
      {"a demo pour", "sale",
       [](KegOperationInput& in) {
         // All three settings are needed for a pour to be accepted: the demo cloud, a demo keg
         // code and a quantity. The body then says 0.5, not the 32.75 litres left in the keg.
         in.demoCloud = true;
         in.kegCis = QStringLiteral("ZM2-DEMO-KEG-1");
         in.quantity = QStringLiteral("0,5");
       },
       R"({"operationId":"op-1","tapId":"demo-tap-4","kegId":"demo-keg-2","type":"sale","quantityLitres":0.5,)"
       R"("reason":"","comment":""})"},
  };
  for (const Case& c : cases) {
    KegOperationInput in = operation(c.mode);
    c.change(in);
    EXPECT_EQ(kegOperationBody(in).dump(), c.body) << c.what;
  }
}

}  // namespace
}  // namespace zelmora::testing
