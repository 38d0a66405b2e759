/*
 * Builds sticker texts from JSON items and a small in-memory catalogue and compares them with the
 * exact Russian wording. Each test that needs records fills its own FakeStickerCatalog, then calls
 * productionStickerTexts, rawMaterialStickerTexts or stickerTitle, which look the records up by
 * id. Many cases turn on the difference between a record that is absent, one that lacks a value
 * and one that has it, since these give different texts. The expected times also depend on the
 * local time zone being Moscow.
 */
#include "records/measurement_item.h"
#include "records/preparation.h"
#include "records/product.h"
#include "records/ingredient.h"
#include "services/labels/sticker_texts.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <map>

using namespace zelmora;
using namespace zelmora::labels;

namespace {

// Keeps one map per kind of record, so a preparation and a product may share an id without
// replacing each other. Adding the same id twice within a kind keeps the later record.
class FakeStickerCatalog final : public StickerCatalog {
 public:
  std::shared_ptr<sales::Preparation> getPreparationById(const QString& id) const override { return find(preparations, id); }
  std::shared_ptr<sales::Product> getProductByRealId(const QString& id) const override { return find(products, id); }
  std::shared_ptr<catalog::Ingredient> getIngredientById(const QString& id) const override { return find(ingredients, id); }
  std::shared_ptr<sales::MeasurementItem> getMeasurementItemById(const QString& id) const override { return find(units, id); }

  // Goes through fromJson, so the fields in extra are parsed as in a stored record, and an
  // explicit null stays distinct from a missing key. The name argument replaces any name in extra,
  // while the other two defaults give way to it.
  void ingredient(const char* id, const char* name, Json extra = Json::object()) {
    extra["name"] = name;
    if (!extra.contains("cloudPrefix")) extra["cloudPrefix"] = "p";
    if (!extra.contains("measurementItemId")) extra["measurementItemId"] = "g";
    ingredients[QString::fromUtf8(id)] = catalog::Ingredient::fromJson(extra, QString::fromUtf8(id));
  }
  // Returns the same object that the map holds, so a test can set temperature, weight or calories
  // afterwards and the lookup sees the change. The referenced ids need not exist in the catalogue.
  std::shared_ptr<sales::Preparation> preparation(const char* id, std::vector<const char*> ingredientIds,
                                                  std::vector<const char*> preparationIds = {}) {
    auto p = std::make_shared<sales::Preparation>();
    p->id = QString::fromUtf8(id);
    p->ingredients = rows("ingredientId", ingredientIds);
    p->preparations = rows("preparationId", preparationIds);
    preparations[QString::fromUtf8(id)] = p;
    return p;
  }
  std::shared_ptr<sales::Product> product(const char* id, std::vector<const char*> ingredientIds,
                                          std::vector<const char*> preparationIds = {}) {
    auto p = std::make_shared<sales::Product>();
    p->realId = QString::fromUtf8(id);
    p->ingredients = rows("ingredientId", ingredientIds);
    p->preparations = rows("preparationId", preparationIds);
    products[QString::fromUtf8(id)] = p;
    return p;
  }
  void unit(const char* id, const char* name) {
    auto u = std::make_shared<sales::MeasurementItem>();
    u->id = QString::fromUtf8(id);
    u->name = QString::fromUtf8(name);
    units[QString::fromUtf8(id)] = u;
  }

  std::map<QString, std::shared_ptr<sales::Preparation>> preparations;
  std::map<QString, std::shared_ptr<sales::Product>> products;
  std::map<QString, std::shared_ptr<catalog::Ingredient>> ingredients;
  std::map<QString, std::shared_ptr<sales::MeasurementItem>> units;

 private:
  template <typename T>
  static std::shared_ptr<T> find(const std::map<QString, std::shared_ptr<T>>& in, const QString& id) {
    auto it = in.find(id);
    // An unknown id gives a null pointer, which is how the tests present a missing record.
    return it == in.end() ? nullptr : it->second;
  }
  // An empty id list becomes an empty JSON array, not a null pointer. Otherwise each id becomes an
  // object such as {"ingredientId": "a", "quantity": 1}.
  static sales::JsonPtr rows(const char* key, const std::vector<const char*>& ids) {
    auto out = std::make_shared<Json>(Json::array());
    for (const char* id : ids) out->push_back(Json{{key, id}, {"quantity", 1}});
    return out;
  }
};

// The quantity is taken as Json to keep its number type: 500 and 500.0 lead to different titles.
Json item(const char* id, Json quantity, const char* unit = "g") {
  return Json{{"itemId", id}, {"itemName", "Соус"}, {"quantity", std::move(quantity)}, {"measurementItemId", unit}};
}

// An omitted value leaves its field unset instead of zero, and the nutrition line shows the two
// differently.
std::shared_ptr<sales::KcalDetails> details(std::optional<double> protein, std::optional<double> fat,
                                            std::optional<double> carbs) {
  auto d = std::make_shared<sales::KcalDetails>();
  if (protein) d->protein = sales::Number(*protein);
  if (fat) d->fat = sales::Number(*fat);
  if (carbs) d->carbs = sales::Number(*carbs);
  return d;
}

// 12:05 in Moscow, the tests' zone.
const DateTime created = DateTime::utc(2026, 12, 15, 9, 5);

TEST(StickerTexts, NumbersAndDates) {
  struct Case {
    double value;
    const char* text;
  };
  // Exact halves go upwards, so 0.25 gives 0.3 and -0.25 gives -0.2. Other values are rounded as
  // the double really is: 0.15 is stored slightly below itself and gives 0.1, 2.35 slightly above
  // and gives 2.4. Multiplying by ten first would turn 0.15 into exactly 1.5 and break that case.
  const Case cases[] = {{80, "80.0"},   {0.25, "0.3"},  {0.75, "0.8"},   {1.25, "1.3"},  {-0.25, "-0.2"},
                        {0.05, "0.1"},  {0.15, "0.1"},  {2.35, "2.4"},   {364.0, "364.0"}, {12.34, "12.3"},
                        {0.04, "0.0"},  {99.96, "100.0"}};
  for (const Case& c : cases) EXPECT_EQ(fixedOneDecimal(c.value), QString::fromUtf8(c.text)) << c.value;
  EXPECT_EQ(stickerDateText(created), QStringLiteral("12:05, 15.12.26"));
  EXPECT_EQ(stickerDateText(DateTime::local(2031, 1, 2, 7, 9)), QStringLiteral("07:09, 02.01.31"));
}

TEST(StickerTexts, Titles) {
  FakeStickerCatalog catalog;
  catalog.unit("g", "г");
  struct Case {
    const char* name;
    Json item;
    const char* title;
  };
  // The quantity is printed as its JSON number is written. When no unit is found, the closing full
  // stop goes away together with the unit name.
  const Case cases[] = {
      {"unit named г", item("x", 500), "Соус, 500г."},
      {"decimal five hundred", item("x", 500.0), "Соус, 500.0г."},
      {"fraction", item("x", 0.25), "Соус, 0.25г."},
      {"unit that does not exist", item("x", 500, "gone"), "Соус, 500"},
      {"no unit", Json{{"itemName", "Соус"}, {"quantity", 2}}, "Соус, 2"},
  };
  for (const Case& c : cases) EXPECT_EQ(stickerTitle(c.item, catalog), QString::fromUtf8(c.title)) << c.name;

  // The ready portion text is used only if the item is marked as "portion" and the text is passed
  // in. The two checks after the first each drop one of these conditions and get the plain
  // quantity with its unit.
  Json portions = item("x", 2);
  portions["quantityUnit"] = "portion";
  EXPECT_EQ(productionStickerTexts(portions, created, catalog, QStringLiteral("2 порц.")).title,
            QStringLiteral("Соус, 2 порц."));
  EXPECT_EQ(productionStickerTexts(portions, created, catalog).title, QStringLiteral("Соус, 2г."));
  EXPECT_EQ(productionStickerTexts(item("x", 2), created, catalog, QStringLiteral("2 порц.")).title,
            QStringLiteral("Соус, 2г."));
}

TEST(StickerTexts, UseByAndStorage) {
  FakeStickerCatalog catalog;
  auto cold = catalog.preparation("cold", {});
  cold->holdingTemperature = QStringLiteral("cold");
  cold->consumeUntil = sales::Number(72);
  catalog.preparation("plain", {});
  auto warm = catalog.preparation("warm", {});
  warm->holdingTemperature = QStringLiteral("warm");
  auto both = catalog.preparation("both", {});
  both->holdingTemperature = QStringLiteral("frozen");
  both->consumeUntil = sales::Number(72);
  // Shares its id with the preparation above, to show what happens when both lookups succeed.
  auto product = catalog.product("both", {});
  product->holdingTemperature = QStringLiteral("room");
  // Hours are cut to a whole number: 5.9 counts as 5, and 12:05 becomes 17:05.
  product->consumeUntil = sales::Number(5.9);
  struct Case {
    const char* id;
    const char* useBy;
    const char* storage;
  };
  // 72 hours move 15.12 to 18.12. For "both" the product's time wins, but the storage texts are
  // joined, preparation first, with nothing between them. A record without a temperature gives
  // "-", while an unlisted value such as "warm" or an unknown id leaves the storage text empty.
  // The use-by text has "-" in all of these cases.
  const Case cases[] = {
      {"cold", "Годен до: 12:05, 18.12.26", "Усл. хранения: от +2 до +6°C"},
      {"plain", "Годен до: -", "Усл. хранения: -"},
      {"warm", "Годен до: -", "Усл. хранения: "},
      {"both", "Годен до: 17:05, 15.12.26", "Усл. хранения: от -21 до -15°Cот +17 до +25°C"},
      {"neither", "Годен до: -", "Усл. хранения: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const ProductionStickerTexts texts = productionStickerTexts(item(c.id, 1), created, catalog);
    EXPECT_EQ(texts.useBy, QString::fromUtf8(c.useBy));
    EXPECT_EQ(texts.storage, QString::fromUtf8(c.storage));
    EXPECT_EQ(texts.manufactured, QStringLiteral("Дата изготовления: 12:05, 15.12.26"));
  }
}

TEST(StickerTexts, Composition) {
  FakeStickerCatalog catalog;
  catalog.ingredient("a", "Томаты");
  catalog.ingredient("b", "Лук");
  catalog.ingredient("c", "Соль");
  catalog.ingredient("d", "Сахар");
  // "inner" hangs below "base" and alone leads to sugar, so sugar in a result shows that the
  // second level was read.
  catalog.preparation("base", {"b", "c"}, {"inner"});
  catalog.preparation("inner", {"d", "a"});
  catalog.preparation("sauce", {"a", "b", "a", "missing"}, {"base", "missing"});
  catalog.product("dish", {"a", "a", "missing"}, {"base"});
  struct Case {
    const char* id;
    const char* composition;
  };
  // For "sauce", its own rows give томаты, лук, томаты with the repeat kept; "base" then adds only
  // соль, since лук is already there. For "dish" the repeat is dropped, "base" adds лук and соль,
  // and "inner" adds сахар. Ids without a record are skipped, and names are put in lower case.
  const Case cases[] = {
      // its own ingredients as listed, then only new names of the referenced ones (one level)
      {"sauce", "Состав: томаты, лук, томаты, соль"},
      // a product's: new names only, two levels down
      {"dish", "Состав: томаты, лук, соль, сахар"},
      {"neither", "Состав: "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(productionStickerTexts(item(c.id, 1), created, catalog).composition, QString::fromUtf8(c.composition))
        << c.id;
  }
}

TEST(StickerTexts, NutritionPerHundredGrams) {
  FakeStickerCatalog catalog;
  auto sauce = catalog.preparation("sauce", {});
  sauce->kcalTotal = sales::Number(400);
  sauce->outputWeight = sales::Number(500);
  sauce->kcalDetails = details(10, std::nullopt, 60);
  auto noWeight = catalog.preparation("noWeight", {});
  noWeight->kcalTotal = sales::Number(400);
  // A zero weight cannot be divided by, so the expected text is empty even though calories are
  // known.
  noWeight->outputWeight = sales::Number(0);
  auto plain = catalog.preparation("plain", {});
  plain->kcalTotal = sales::Number(50);
  plain->outputWeight = sales::Number(200);
  auto dish = catalog.product("plain", {});
  dish->kcalTotal = sales::Number(250);
  dish->weight = sales::Number(200);
  struct Case {
    const char* id;
    const char* nutrition;
  };
  // Totals are scaled by 100 / weight: for "sauce" 400 × 100 / 500 = 80.0 and protein 10 × 100 /
  // 500 = 2.0, with "-" for the unset fat. "plain" exists as both kinds: the preparation gives 50
  // × 100 / 200 = 25.0 and the product 250 × 100 / 200 = 125.0. Without details the text ends
  // after the calories.
  const Case cases[] = {
      {"sauce", "Пищевая ценность на 100г: 80.0 ккал, белки 2.0 г, жиры - г, углеводы 12.0 г."},
      {"noWeight", ""},
      {"plain", "Пищевая ценность на 100г: 25.0 ккалПищевая ценность на 100г: 125.0 ккал"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(productionStickerTexts(item(c.id, 1), created, catalog).nutrition, QString::fromUtf8(c.nutrition))
        << c.id;
  }
}

TEST(StickerTexts, RawMaterialSticker) {
  FakeStickerCatalog catalog;
  catalog.unit("kg", "кг");
  catalog.ingredient("flour", "Мука",
                     Json{{"holdingTemperature", "room"},
                          {"kcalTotal", 3.64},
                          {"kcalDetails", Json{{"protein", 0.1}, {"carbs", 0.7}}}});
  catalog.ingredient("salt", "Соль", Json{{"holdingTemperature", nullptr}});
  // The item carries no quantity of its own; the title takes it from the separate argument, here
  // 1.5.
  const Json flour{{"itemId", "flour"}, {"itemName", "Мука"}, {"measurementItemId", "kg"}};
  const RawMaterialStickerTexts texts = rawMaterialStickerTexts(flour, Json(1.5), created, catalog);
  EXPECT_EQ(texts.title, QStringLiteral("Мука, 1.5кг."));
  EXPECT_EQ(texts.storage, QStringLiteral("Усл. хранения: от +17 до +25°C"));
  // Ingredient values are multiplied by 100 with no weight involved: 3.64 gives 364.0 and 0.1
  // gives 10.0. The missing fat is shown as 0.0 here, unlike the "-" of a preparation.
  EXPECT_EQ(texts.nutrition,
            QStringLiteral("Пищевая ценность на 100г: 364.0 ккал, белки 10.0 г, жиры 0.0 г, углеводы 70.0 г."));
  EXPECT_EQ(texts.packingDate, QStringLiteral("Дата фасовки: 12:05, 15.12.26"));

  const Json salt{{"itemId", "salt"}, {"itemName", "Соль"}, {"measurementItemId", "kg"}};
  const RawMaterialStickerTexts plain = rawMaterialStickerTexts(salt, Json(2), created, catalog);
  EXPECT_EQ(plain.storage, QStringLiteral("Усл. хранения: -"));
  // QString compares null and empty as equal, so this accepts either form of no text.
  EXPECT_EQ(plain.nutrition, QString());
  // An ingredient that cannot be found leaves the storage value blank, whereas salt, which is
  // found but has a null temperature, gets "-".
  const Json unknown{{"itemId", "gone"}, {"itemName", "Сахар"}};
  EXPECT_EQ(rawMaterialStickerTexts(unknown, Json(2), created, catalog).storage, QStringLiteral("Усл. хранения: "));
}

}  // namespace
