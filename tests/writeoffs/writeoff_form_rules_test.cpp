/*
 * Checks the rules behind a write-off form without any widgets: how a draft row changes as
 * amounts, items and units are chosen, how much stock each row may still take, when the whole form
 * may be sent, when photos are needed, and what a line costs. Small in-memory units and records
 * stand in for loaded lists and reach the rules as callbacks. Draft rows keep their values as
 * JSON, so the tests compare number kinds and null keys as well as values. Amounts in different
 * units meet through each unit's weight in its root.
 */
#include "services/stock/writeoff_form_rules.h"

#include "records/ingredient.h"
#include "records/measurement_item.h"
#include "records/preparation.h"
#include "records/product.h"
#include "records/writeoff.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <map>

namespace zelmora::testing {
namespace {

using stock::WriteoffDraftItem;

// Root and weight stay unset unless given. That matters for kilograms and pieces, which have no
// weight of their own and so go through the fallback in Units::weight.
std::shared_ptr<sales::MeasurementItem> unit(const char* id, const char* name, const char* root = nullptr,
                                             std::optional<double> weight = std::nullopt) {
  auto u = std::make_shared<sales::MeasurementItem>();
  u->id = QString::fromLatin1(id);
  u->name = QString::fromUtf8(name);
  if (root) u->rootMeasurementItemId = QString::fromLatin1(root);
  if (weight) u->weightInRoot = sales::Number(*weight);
  return u;
}

// Kilograms as the root, grams of 0.001 kg, pieces on their own.
struct Units {
  std::map<QString, std::shared_ptr<sales::MeasurementItem>> byId{
      {"kg", unit("kg", "кг")}, {"g", unit("g", "гр", "kg", 0.001)}, {"pc", unit("pc", "шт")}};
  std::shared_ptr<sales::MeasurementItem> find(const QString& id) const {
    const auto it = byId.find(id);
    return it == byId.end() ? nullptr : it->second;
  }
  // Gives 1.0 for no id, an unknown id, and a missing or non-positive weight, so the result can be
  // divided by. Here "g" gives 0.001 while "kg" and "pc" both give 1.0.
  double weight(const std::optional<QString>& id) const {
    const auto u = id ? find(*id) : nullptr;
    return u && u->weightInRoot && u->weightInRoot->toDouble() > 0 ? u->weightInRoot->toDouble() : 1.0;
  }
};

// A preparation of 1500 g in 10 portions (150 g each).
stock::WriteoffRowUnits rowUnits(const Units& units) {
  // The callback keeps this pointer and not a copy, so the Units object must outlive the returned
  // value. Each test therefore declares its units first.
  const Units* u = &units;
  // The order of the returned units is part of the contract: the first becomes the unit of a
  // freshly picked item, and the portion is put last so that a test can take it with back().
  return {[u](const Json& data, bool portions, std::optional<double> weight) {
            std::vector<stock::MeasurementItemPtr> out;
            const QString type = stock::writeoffText(data, "type").value_or(QString());
            if (type == u"ingredient") out = {u->find("kg"), u->find("g")};
            if (type == u"preparation") {
              out = {u->find("g")};
              // The portion unit is built anew on each call, so it is never found in byId. Its
              // weight is the one passed in, or 150 when none is given.
              if (portions) out.push_back(unit("portion", "порц.", nullptr, weight.value_or(150.0)));
            }
            if (type == u"product") out = {u->find("pc")};
            return out;
          },
          units.find("g"), [](const QString&) -> std::optional<double> { return 150.0; }};
}

Json picked(const char* type, const char* id) {
  return Json{{"itemId", id}, {"itemName", std::string("Позиция ") + id}, {"type", type}};
}

TEST(WriteoffDraftRows, UpdateValidityAndTheAmountsTheFieldReads) {
  WriteoffDraftItem row;
  EXPECT_TRUE(row.data.empty());
  EXPECT_FALSE(row.isValid()) << "a new row";
  // Validity builds up over partial updates: this one brings the item and its unit, the next the
  // amount. Keys that an update does not mention keep their values.
  row.update(Json{{"itemId", "i1"}, {"itemName", "Томаты"}, {"type", "ingredient"}, {"measurementItemId", "kg"}});
  row.update(Json{{"amount", 2}});
  EXPECT_TRUE(row.isValid());
  row.update(Json{{"itemName", nullptr}});
  ASSERT_TRUE(row.data.contains("itemName")) << "a null value stays as a key";
  EXPECT_FALSE(row.isValid());
  row.update(Json{{"itemName", "Томаты"}, {"type", "service"}});
  EXPECT_FALSE(row.isValid()) << "a type outside the three";

  struct Case {
    const char* text;
    Json amount;
    bool valid;
  };
  const Case cases[] = {
      {"1,5", Json(1.5), true}, {"2", Json(2), true},     {"2.", Json(2.0), true}, {"0.001", Json(0.001), true},
      {"0", Json(0), false},    {".", Json(), false},     {"", Json(), false},     {"1,2,3", Json(), false},
  };
  // Puts back a valid type after the "service" check. Without it every row below would be invalid
  // for its type, and the amount alone would no longer decide the outcome.
  row.update(Json{{"type", "ingredient"}});
  for (const Case& c : cases) {
    stock::writeoffAmountTyped(row, QString::fromUtf8(c.text));
    EXPECT_EQ(row.data["amount"], c.amount) << c.text;
    // nlohmann::json treats 2 and 2.0 as equal, so the comparison above cannot tell them apart.
    // The kind matters because it shows in the text: integer 2 reads "2", while 3.0 reads "3.0".
    EXPECT_EQ(row.data["amount"].is_number_integer(), c.amount.is_number_integer()) << c.text << ": kinds kept apart";
    EXPECT_EQ(row.isValid(), c.valid) << c.text;
  }
  EXPECT_EQ(stock::writeoffNumberText(Json(2)), "2");
  EXPECT_EQ(stock::writeoffNumberText(Json(2.5)), "2.5");
  EXPECT_EQ(stock::writeoffNumberText(Json(3.0)), "3.0");
}

TEST(WriteoffDraftRows, PicksModesAndPortionsOfAPreparation) {
  const Units units;
  const auto u = rowUnits(units);
  WriteoffDraftItem row;
  // The amount is typed before any item is picked, so the steps below show that picking, changing
  // the unit and clearing for a mode switch each hand back "5" for the field.
  stock::writeoffAmountTyped(row, QStringLiteral("5"));
  EXPECT_EQ(stock::writeoffPickItem(row, picked("ingredient", "i1"), u), "5") << "the typed amount stays";
  EXPECT_EQ(row.data["measurementItemId"], "kg") << "the first unit of the item";
  EXPECT_EQ(stock::writeoffChooseUnit(row, *units.find("g"), u), "5") << "kilograms to grams converts nothing";
  EXPECT_EQ(row.data["amount"], 5);
  EXPECT_EQ(stock::writeoffClearForMode(row), "5");
  EXPECT_TRUE(row.data["itemId"].is_null());
  EXPECT_TRUE(row.data["measurementItemId"].is_null());
  EXPECT_EQ(row.data["amount"], 5) << "the mode switch keeps the amount";
  EXPECT_FALSE(row.isValid());

  stock::writeoffPickItem(row, picked("product", "p1"), u);
  EXPECT_EQ(row.data["measurementItemName"], "шт");

  // 2 portions of 150 g, then grams: 300.0 shown and kept.
  WriteoffDraftItem prep;
  stock::writeoffPickItem(prep, picked("preparation", "r1"), u);
  EXPECT_EQ(prep.data["measurementItemName"], "гр");
  // Asking with portions set to true adds the portion after grams, so back() is the portion of 150
  // g.
  const auto portion = u.available(prep.data, true, std::nullopt).back();
  EXPECT_EQ(stock::writeoffChooseUnit(prep, *portion, u), "") << "no amount yet: no portions";
  EXPECT_TRUE(prep.data["portionQuantity"].is_null());
  EXPECT_EQ(prep.data["measurementItemId"], "g") << "portions count in grams";
  // With portions chosen, the typed number goes to portionQuantity and the amount is derived from
  // it in grams: 2 x 150 = 300.0, a floating-point value even though 2 was typed as an integer.
  stock::writeoffAmountTyped(prep, QStringLiteral("2"));
  EXPECT_EQ(prep.data["portionQuantity"], 2);
  EXPECT_TRUE(prep.data["amount"].is_number_float());
  EXPECT_EQ(prep.data["amount"], 300.0);
  // Going back to grams shows the derived amount and drops quantityUnit, but portionWeight stays
  // in the row.
  EXPECT_EQ(stock::writeoffChooseUnit(prep, *units.find("g"), u), "300.0");
  EXPECT_EQ(prep.data["portionWeight"], 150.0);
  EXPECT_TRUE(prep.data["quantityUnit"].is_null());

  // Portions chosen with 450 typed: 3.0.
  stock::writeoffAmountTyped(prep, QStringLiteral("450"));
  // The reverse conversion divides the grams by the portion weight, 450 / 150 = 3.0, and returns
  // it as the new field text. The amount itself stays 450 g.
  EXPECT_EQ(stock::writeoffChooseUnit(prep, *portion, u), "3.0");
  EXPECT_TRUE(prep.data["portionQuantity"].is_number_float());
  EXPECT_EQ(prep.data["amount"], 450);
}

TEST(WriteoffDraftRows, TheAvailabilityLineReadsTwoDecimalsAndTurnsRedAboveTheLimit) {
  const Json at = Json{{"amount", 2.5}};
  EXPECT_EQ(stock::writeoffAvailableValue(at, 2.5), "2.50");
  EXPECT_FALSE(stock::writeoffOverLimit(at, 2.5)) << "equal is not over";
  EXPECT_TRUE(stock::writeoffOverLimit(Json{{"amount", 2.6}}, 2.5));
  EXPECT_FALSE(stock::writeoffOverLimit(Json{{"amount", 2.6}}, std::nullopt)) << "no limit given";
  const Json portions = Json{{"quantityUnit", "portion"}, {"portionWeight", 150.0}, {"amount", 300.0}};
  // The limit is given in grams, but a row counted in portions shows it in portions: 450 / 150 =
  // 3.00.
  EXPECT_EQ(stock::writeoffAvailableValue(portions, 450), "3.00");
}

TEST(WriteoffDraftRows, AKeptRowReadsBackWithItsWriteoffAndSentFlag) {
  WriteoffDraftItem row;
  row.update(Json{{"itemId", "i1"}, {"amount", 2}});
  row.photo = QStringLiteral("/tmp/a.jpg");
  row.writeoff = stock::Writeoff::generateNewWriteoff(QStringLiteral("c1"), QStringLiteral("demo"), std::nullopt,
                                                      std::nullopt, Json::array(), sales::Number(1.5),
                                                      QStringLiteral("org"), std::nullopt, std::nullopt, std::nullopt);
  row.sent = true;
  // The row goes through text and not just a JSON value, as a stored copy would, so number kinds
  // and null values have to survive being written and parsed.
  const WriteoffDraftItem back = WriteoffDraftItem::fromJson(Json::parse(row.toJson().dump()));
  EXPECT_EQ(back.data, row.data);
  EXPECT_EQ(back.photo, row.photo);
  ASSERT_TRUE(back.writeoff);
  EXPECT_EQ(back.writeoff->writeoffTechnicalName, row.writeoff->writeoffTechnicalName);
  EXPECT_TRUE(back.sent);
  // An object that lacks the row's other fields is refused with an exception and is not read as an
  // empty row.
  EXPECT_THROW(WriteoffDraftItem::fromJson(Json{{"photo", nullptr}}), JsonReadError);
}

TEST(WriteoffFormRules, EachRowIsLimitedByTheLeftoverLessTheOtherRowsOfItsItem) {
  const Units units;
  // Captures units by reference, and the facts further down take a copy of this callback, so units
  // has to live until the end of the test.
  const auto weight = [&](const std::optional<QString>& id) { return units.weight(id); };
  // 2.5 kg of the ingredient i1, 1000 g of the preparation r1.
  const stock::WarehouseReportIndex report(Json::parse(
      R"({"ingredients":[{"ingredientId":"i1","latestQuantity":1},{"ingredientId":"i1","latestQuantity":2.5}],
          "preparations":[{"ingredientId":"r1","latestQuantity":1000},{"ingredientId":"i1","latestQuantity":99}]})"));
  // Rows A and B share one ingredient in different units. Row C has the same id under another
  // type, and row D is absent from the report, so each row takes a different path through the
  // limit.
  const Json rowA{{"type", "ingredient"}, {"itemId", "i1"}, {"measurementItemId", "kg"}, {"amount", 1}};
  const Json rowB{{"type", "ingredient"}, {"itemId", "i1"}, {"measurementItemId", "g"}, {"amount", 500}};
  const Json rowC{{"type", "preparation"}, {"itemId", "i1"}, {"measurementItemId", "g"}, {"amount", 10}};
  const Json rowD{{"type", "ingredient"}, {"itemId", "missing"}, {"measurementItemId", "kg"}, {"amount", 1}};
  const std::vector<const Json*> rows{&rowA, &rowB, &rowC, &rowD};
  const std::vector<double> all = stock::writeoffAvailableAmounts(rows, report, weight);
  ASSERT_EQ(all.size(), 4u);
  // Of the two i1 entries the 2.5 one counts, not their sum. Row B takes 500 x 0.001 = 0.5 kg,
  // which leaves 2.5 - 0.5 = 2.0 kg for row A.
  EXPECT_DOUBLE_EQ(all[0], 2.0) << "2.5 kg less the other row's 500 g";
  EXPECT_DOUBLE_EQ(all[1], 1500.0) << "in grams: 2.5 kg less 1 kg";
  EXPECT_DOUBLE_EQ(all[2], 99000.0) << "a preparation of the same id is another item (99 kg in grams)";
  EXPECT_DOUBLE_EQ(all[3], 0.0) << "missing from the report";
  // The single-row function must agree with the one that computes all rows at once, since both
  // answer the same question.
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_DOUBLE_EQ(stock::writeoffAvailableForItem(rows, i, report, weight), all[i]);

  // The form: both rows fit alone, one grows past the other's share.
  auto row = [](const Json& data) {
    auto r = std::make_shared<WriteoffDraftItem>();
    r->data = data;
    // The stock rows above carry no name, which the limits do not need, but a row without a name
    // is not valid and would fail the form check.
    r->data["itemName"] = "x";
    return r;
  };
  stock::WriteoffRows form{row(rowA), row(rowB)};
  stock::WriteoffFormFacts facts;
  // A fixed moment, with now set a minute later, keeps the future and one-year checks independent
  // of the machine's clock.
  facts.date = DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000);
  facts.now = facts.date.addSeconds(60);
  facts.organizationId = QStringLiteral("org");
  facts.reasonId = QStringLiteral("c1");
  facts.reportLoading = false;
  facts.report = &report;
  // The facts point at the rows and the report and do not own them. Changes made to form below are
  // therefore seen by the next check without assigning it again.
  facts.rows = &form;
  facts.unitWeight = weight;
  EXPECT_TRUE(stock::isWriteoffValid(facts));
  form[1]->data["amount"] = 1500;
  EXPECT_TRUE(stock::isWriteoffValid(facts)) << "equal to what is left is valid";
  // Row A holds 1 kg, so row B may take (2.5 - 1) / 0.001 = 1500 g. One gram more makes the whole
  // form invalid, although 1501 g alone would fit in the stock.
  form[1]->data["amount"] = 1501;
  EXPECT_FALSE(stock::isWriteoffValid(facts));
  facts.allowNegativeWriteoffs = true;
  facts.warehouseKnown = true;
  EXPECT_TRUE(stock::isWriteoffValid(facts)) << "the warehouse may go negative";
  // The allowance is withdrawn first, so the product row passes because of its type and not
  // because negative stock is permitted.
  facts.allowNegativeWriteoffs = false;
  form[1]->data = Json{{"type", "product"}, {"itemId", "p1"}, {"itemName", "Суп"}, {"measurementItemId", "pc"}, {"amount", 90}};
  EXPECT_TRUE(stock::isWriteoffValid(facts)) << "products are not limited by stock";

  struct Case {
    const char* what;
    std::function<void(stock::WriteoffFormFacts&)> change;
  };
  const Case refusals[] = {
      {"the date reported invalid", [](auto& f) { f.dateValid = false; }},
      {"a date in the future", [](auto& f) { f.date = f.now.addSeconds(1); }},
      {"a date older than a year", [](auto& f) { f.date = f.now.addSeconds(-31536001); }},
      {"no organization", [](auto& f) { f.organizationId.reset(); }},
      {"another organization than the terminal's",
       [](auto& f) {
         f.terminalSignedIn = true;
         f.terminalOrganization = QStringLiteral("other");
       }},
      {"no reason", [](auto& f) { f.reasonId = QString(); }},
      {"the report loading", [](auto& f) { f.reportLoading = true; }},
      {"no report", [](auto& f) { f.report = nullptr; }},
  };
  for (const Case& c : refusals) {
    // Each case changes a fresh copy of facts that were valid just above, so a refusal comes from
    // that one change.
    stock::WriteoffFormFacts changed = facts;
    c.change(changed);
    EXPECT_FALSE(stock::isWriteoffValid(changed)) << c.what;
  }
  stock::WriteoffRows none;
  facts.rows = &none;
  EXPECT_FALSE(stock::isWriteoffValid(facts)) << "no rows";
}

TEST(WriteoffFormRules, PhotosRequiredByTheSignInAndTheTerminalSetting) {
  auto withPhoto = std::make_shared<WriteoffDraftItem>();
  withPhoto->photo = QStringLiteral("/tmp/p.jpg");
  auto without = std::make_shared<WriteoffDraftItem>();
  EXPECT_TRUE(stock::writeoffPhotosRequired(false, true)) << "a staff member without a terminal";
  EXPECT_TRUE(stock::writeoffPhotosRequired(true, false));
  EXPECT_FALSE(stock::writeoffPhotosRequired(true, true));
  // An empty list is not ready, although no row in it lacks a photo.
  EXPECT_FALSE(stock::writeoffAllPhotosReady({})) << "no rows";
  EXPECT_TRUE(stock::writeoffAllPhotosReady({withPhoto}));
  EXPECT_FALSE(stock::writeoffPhotosValid({withPhoto, without}, true));
  EXPECT_TRUE(stock::writeoffPhotosValid({withPhoto, without}, false));
}

TEST(WriteoffLosses, ValuedAtTheOrganizationsCostsInTheLinesUnit) {
  const Units units;
  // The two ingredients cost the same in different units, 300 per kilogram and 0.3 per gram, so
  // the lines below can check conversion in both directions.
  auto perKg = std::make_shared<catalog::Ingredient>();
  perKg->measurementItemId = QStringLiteral("kg");
  perKg->costsPerOrganization.set(QStringLiteral("org"), sales::Number(300));
  auto perG = std::make_shared<catalog::Ingredient>();
  perG->measurementItemId = QStringLiteral("g");
  perG->costsPerOrganization.set(QStringLiteral("org"), sales::Number(0.3));
  auto noCost = std::make_shared<catalog::Ingredient>();
  noCost->measurementItemId = QStringLiteral("g");
  noCost->costsPerOrganization.set(QStringLiteral("org"), std::nullopt);
  auto prep = std::make_shared<sales::Preparation>();
  prep->outputWeight = sales::Number(2000);
  prep->costsPerOrganization.set(QStringLiteral("org"), sales::Number(1000));
  auto emptyPrep = std::make_shared<sales::Preparation>();
  // A zero output weight would make the cost per gram a division by zero. The expected loss for
  // this preparation is 0.
  emptyPrep->outputWeight = sales::Number(0);
  emptyPrep->costsPerOrganization.set(QStringLiteral("org"), sales::Number(1000));
  auto soup = std::make_shared<sales::Product>();
  soup->costsPerOrganization->set(QStringLiteral("org"), sales::Number(120));
  auto free = std::make_shared<sales::Product>();

  stock::WriteoffLossesCatalog catalog;
  // The return type is spelled out because the branches return both shared pointers and nullptr,
  // which a lambda cannot deduce to one type.
  catalog.ingredientById = [&](const QString& id) -> std::shared_ptr<catalog::Ingredient> {
    if (id == u"perKg") return perKg;
    if (id == u"perG") return perG;
    if (id == u"noCost") return noCost;
    return nullptr;
  };
  catalog.preparationById = [&](const QString& id) { return id == u"prep" ? prep : id == u"empty" ? emptyPrep : nullptr; };
  catalog.productByRealId = [&](const QString& id) { return id == u"soup" ? soup : id == u"free" ? free : nullptr; };
  catalog.unitById = [&](const QString& id) { return units.find(id); };

  struct Case {
    const char* line;
    const char* organization;
    double losses;
  };
  // Worked values: 500 g of perKg is 0.5 x 300 = 150, and 0.5 kg of perG is 500 x 0.3 = 150.
  // Pieces have no weight, so 2 of them count as 2 kg, giving 600. For the preparation, 500 / 2000
  // x 1000 = 250. Missing costs, organizations, items or amounts give 0 and no error, and the type
  // is read regardless of its capital letter.
  const Case cases[] = {
      {R"({"type":"ingredient","itemId":"perKg","measurementItemId":"g","amount":500})", "org", 150},
      {R"({"type":"Ingredient","itemId":"perG","measurementItemId":"kg","amount":0.5})", "org", 150},
      {R"({"type":"ingredient","itemId":"perKg","measurementItemId":"kg","amount":2})", "org", 600},
      {R"({"type":"ingredient","itemId":"perKg","measurementItemId":"pc","amount":2})", "org", 600},
      {R"({"type":"ingredient","itemId":"perKg","amount":2})", "org", 600},
      {R"({"type":"ingredient","itemId":"noCost","measurementItemId":"kg","amount":5})", "org", 0},
      {R"({"type":"ingredient","itemId":"perKg","measurementItemId":"g","amount":500})", "", 0},
      {R"({"type":"ingredient","itemId":"perKg","measurementItemId":"g","amount":500})", "elsewhere", 0},
      {R"({"type":"ingredient","itemId":"unknown","amount":5})", "org", 0},
      {R"({"type":"preparation","itemId":"prep","measurementItemId":"g","amount":500})", "org", 250},
      {R"({"type":"preparation","itemId":"empty","amount":500})", "org", 0},
      {R"({"type":"product","itemId":"soup","amount":2})", "org", 240},
      {R"({"type":"product","itemId":"free","amount":2})", "org", 0},
      {R"({"type":"product","itemId":"soup","amount":null})", "org", 0},
      {R"({"type":"service","itemId":"soup","amount":2})", "org", 0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(stock::computeLossesForItem(Json::parse(c.line), catalog, QString::fromLatin1(c.organization)),
                     c.losses)
        << c.line << " for " << c.organization;
}

}  // namespace
}  // namespace zelmora::testing
