// Consumer information lines of labelled dishes on the fiscal receipt.
#include "services/catalog/product_information.h"
#include "support/app_state_fixture.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>

namespace zelmora::testing {
namespace {

using Json = nlohmann::ordered_json;

// A salad in a labelled category, with a recipe, a preparation and nutrition;
// its line carries one applied dressing option that prints labels.
struct Menu {
  // The expected nutrition is the dish's own minus the applied option's: 300 − 50 = 250.0 kcal and
  // 10 − 1 = 9.0 g of protein. The option gives no fat or carbs, so those stay. 20.25 is exact in
  // binary, so the printed 20.3 fixes rounding a half up; half to even would give 20.2.
  Json product = {{"name", "Салат"},
                  {"realId", "salad"},
                  {"categories", {"c-labels"}},
                  {"cookingPlaces", {"cold"}},
                  {"holdingTemperature", "cold"},
                  {"consumeUntil", 1.5},
                  {"kcalTotal", 300},
                  {"kcalDetails", {{"protein", 10}, {"fat", 20.25}, {"carbs", 30}}},
                  {"ingredients", {{{"ingredientId", "i1"}, {"nettoQuantity", 100}}, {{"ingredientId", "i2"}, {"quantity", 50}}}},
                  {"preparations", {{{"preparationId", "prep1"}, {"nettoQuantity", 50}}}}};
  // The label flag and the option's nutrition are given here and not on the order line, so the
  // service has to find this catalog entry from the line's modifier.
  Json catalogOption = {{"name", "Заправка"}, {"printProductLabels", true}, {"kcalTotal", 50}, {"kcalDetails", {{"protein", 1}}}};
  // Kept apart from the catalog option, so that a case can leave the option in the catalog and
  // still apply it 0 times.
  Json lineOptionQuantity = 1;
  Json preparation = {{"name", "Соус"}, {"cloudPrefix", "demo"}, {"outputWeight", 100},
                      {"ingredients", {{{"ingredientId", "i3"}, {"nettoQuantity", 10}}}}};
  Json categoryLabels = true;
  // With no record the dish counts as made now, which is 12:00 on 05.03.24 in the expected lines.
  Json kitchenRecords = Json::array();
  const char* staffRole = nullptr;  // nobody signed in
  Json devices = Json::array();     // of the terminal's organization "org-1"
};

class CatalogReceiptInformationTest : public AppStateFixture {
 protected:
  // Loads the menu into the state, builds the order line and returns what the service prints for
  // it. One state serves the whole case table, so lists, staff member and devices are set again on
  // each call, even when empty; otherwise a printer or a sign-in from one case would reach the
  // next.
  QStringList linesFor(const Menu& m) {
    state->setCategories({sales::ProductCategory::fromJson(
        {{"name", "Салаты"}, {"cloudPrefix", "demo"}, {"printProductLabels", m.categoryLabels}}, QStringLiteral("c-labels"))});
    state->setPreparations({sales::Preparation::fromJson(m.preparation, QStringLiteral("prep1"))});
    catalog::IngredientList ingredients;
    // Only the first entry spells out std::pair: the element type is deduced from it, and the
    // plain braces after it convert to that type.
    for (auto [id, name] : {std::pair{"i1", "Томаты"}, {"i2", "Сыр"}, {"i3", "Соль"}})
      ingredients.push_back(catalog::Ingredient::fromJson({{"name", name}, {"cloudPrefix", "p"}, {"measurementItemId", "g"}, {"roles", {"role-chef"}}}, QString::fromLatin1(id)));
    state->setIngredients(ingredients);
    state->setModifiers({sales::Modifier::fromJson(
        {{"realId", "g1"}, {"name", "Заправки"}, {"options", Json::array({m.catalogOption})}}, QStringLiteral("g1"))});
    state->setProducts({sales::Product::fromJson(m.product, QStringLiteral("salad"))});
    runVoidTask(box("cloudInformationBox").safePut(store::Key("terminalOrganization"), store::Value("org-1")));
    DeviceList devices;
    for (const Json& d : m.devices) devices.push_back(sales::PrinterDevice::fromJson(d, std::nullopt));
    state->setDevices(devices);
    if (m.staffRole) {
      auto member = std::make_shared<sales::StaffMember>();
      member->id = QStringLiteral("staff-1");
      member->name = QStringLiteral("Анна");
      member->roleId = QString::fromLatin1(m.staffRole);
      member->accessModules = std::make_shared<Json>(Json::object());
      state->setAuthenticatedStaffMember(member);
    } else {
      state->setAuthenticatedStaffMember(nullptr);
    }
    // The line starts as a copy of the catalog product, so a field that a case changes or erases
    // differs from the default in both places.
    Json line = m.product;
    // The line shares the group id g1 and the option name with the catalog modifier; the option
    // itself has no id.
    line["modifiers"] = Json::array({{{"_id", "g1"}, {"realId", "g1"}, {"name", "Заправки"},
                                      {"options", {{{"name", "Заправка"}, {"appliedQuantity", m.lineOptionQuantity}}}}}});
    line["servingNumber"] = 1;
    line["tablePersonNumber"] = 1;
    auto lineProduct = sales::Product::fromJson(line, QStringLiteral("salad"));
    sales::Check check;
    for (const Json& r : m.kitchenRecords)
      check.productsDateTimes.push_back(sales::ProductDateTimesObject::fromJson(r, std::nullopt));
    return catalog::ProductInformation(*state).receiptLines({lineProduct}, check);
  }
};

Json stickerPrinter(const char* organizationId, Json cookingPlaces, const char* type = "STICKER_PRINTER") {
  return {{"name", "Этикетки"}, {"type", type}, {"organizationId", organizationId}, {"cookingPlaces", cookingPlaces}};
}

// Repeats the line's realId, person and modifiers, and by default its serving, so the record
// matches the order line. Another serving gives a record that must not count.
Json kitchenRecord(const char* finished, int serving = 1) {
  return {{"name", "Салат"}, {"quantity", 1}, {"cancelledQuantity", 0}, {"realId", "salad"}, {"servingNumber", serving},
          {"tablePersonNumber", 1}, {"productFinishedDateTime", finished},
          {"modifiers", {{{"_id", "g1"}, {"realId", "g1"}, {"name", "Заправки"},
                          {"options", {{{"name", "Заправка"}, {"appliedQuantity", 1}}}}}}}};
}

TEST_F(CatalogReceiptInformationTest, LinesOfALabelledDish) {
  struct Case {
    const char* name;
    std::function<void(Menu&)> change;
    // The complete output in order. A labelled dish ends with an empty line; an empty list means
    // that not even the heading is printed.
    QStringList expected;
  };
  const QString head = QStringLiteral("Информация о заказе");
  const Case cases[] = {
      {"made now, 1.5 hours to consume", [](Menu&) {},
       {head, "Салат", "Изготовлено: 12:00, 05.03.24", "Годен до: 13:30, 05.03.24", "Усл. хранения: от +2 до +6°C",
        "Состав: Томаты, Сыр, Соль",
        "Пищевая ценность на порцию: 250.0 ккал; белки 9.0 г; жиры 20.3 г; углеводы 30.0 г.", ""}},
      {"the earlier of two kitchen records counts, another serving does not",
       [](Menu& m) {
         // The record of serving 2 is the earliest of the three, so picking by time alone would
         // print 10:00. Within serving 1 the earlier time is 11:05, and 1.5 hours later is 12:35.
         m.kitchenRecords = Json::array({kitchenRecord("2024-03-05 11:20:00.000"), kitchenRecord("2024-03-05 11:05:00.000"),
                                         kitchenRecord("2024-03-05 10:00:00.000", 2)});
       },
       {head, "Салат", "Изготовлено: 11:05, 05.03.24", "Годен до: 12:35, 05.03.24", "Усл. хранения: от +2 до +6°C",
        "Состав: Томаты, Сыр, Соль",
        "Пищевая ценность на порцию: 250.0 ккал; белки 9.0 г; жиры 20.3 г; углеводы 30.0 г.", ""}},
      {"an option that takes an ingredient out; 0.01 hours is one minute",
       [](Menu& m) {
         // The recipe holds 50 of i2 and the option takes 50, which leaves nothing, so the cheese
         // drops out. i9 is neither in the recipe nor among the loaded ingredients and must leave
         // no trace.
         m.catalogOption["ingredients"] = Json::array({{{"ingredientId", "i2"}, {"nettoQuantity", 50}},
                                                       {{"ingredientId", "i9"}, {"nettoQuantity", 5}}});
         // 0.01 hours is 36 seconds. The expected 12:01 means that the time is rounded to a
         // minute, not cut down to 12:00.
         m.product["consumeUntil"] = 0.01;
         m.product["holdingTemperature"] = "frozen";
       },
       {head, "Салат", "Изготовлено: 12:00, 05.03.24", "Годен до: 12:01, 05.03.24", "Усл. хранения: от -21 до -15°C",
        "Состав: Томаты, Соль",
        "Пищевая ценность на порцию: 250.0 ккал; белки 9.0 г; жиры 20.3 г; углеводы 30.0 г.", ""}},
      {"no nutrition, no recipe, no storage, sold by weight",
       [](Menu& m) {
         // The option keeps its own 50 kcal here, so a dish without nutrition must print dashes
         // and not the result of 0 − 50.
         for (const char* k : {"kcalTotal", "kcalDetails", "ingredients", "preparations", "consumeUntil", "holdingTemperature"})
           m.product.erase(k);
         m.product["sellByWeight"] = true;
         m.product["weight"] = 250;
       },
       {head, "Салат", "Изготовлено: 12:00, 05.03.24", "Годен до: -", "Усл. хранения: -", "Состав: не указан",
        "Пищевая ценность на 250 г: - ккал; белки - г; жиры - г; углеводы - г.", ""}},
      {"a preparation that contains itself is walked once per path",
       [](Menu& m) {
         // Following this entry without a guard would never end. The salt of prep1 must still be
         // listed, and just once.
         m.preparation["preparations"] = Json::array({{{"preparationId", "prep1"}, {"nettoQuantity", 100}}});
       },
       {head, "Салат", "Изготовлено: 12:00, 05.03.24", "Годен до: 13:30, 05.03.24", "Усл. хранения: от +2 до +6°C",
        "Состав: Томаты, Сыр, Соль",
        "Пищевая ценность на порцию: 250.0 ккал; белки 9.0 г; жиры 20.3 г; углеводы 30.0 г.", ""}},
      {"a staff member whose role sees no ingredient still gets the whole composition",
       [](Menu& m) { m.staffRole = "role-cashier"; },
       {head, "Салат", "Изготовлено: 12:00, 05.03.24", "Годен до: 13:30, 05.03.24", "Усл. хранения: от +2 до +6°C",
        "Состав: Томаты, Сыр, Соль",
        "Пищевая ценность на порцию: 250.0 ккал; белки 9.0 г; жиры 20.3 г; углеводы 30.0 г.", ""}},
      {"a sticker printer of this organization serving the dish's station: no made and consume-until lines",
       [](Menu& m) { m.devices = Json::array({stickerPrinter("org-1", {"hot", "cold"})}); },
       {head, "Салат", "Усл. хранения: от +2 до +6°C", "Состав: Томаты, Сыр, Соль",
        "Пищевая ценность на порцию: 250.0 ккал; белки 9.0 г; жиры 20.3 г; углеводы 30.0 г.", ""}},
      {"sticker printers of another organization or station, and other printers, do not count",
       [](Menu& m) {
         // Each printer misses on one condition alone: the organization, the station, then the
         // type. If one of these checks were dropped, that printer would match and the two time
         // lines would disappear.
         m.devices = Json::array({stickerPrinter("org-2", {"cold"}), stickerPrinter("org-1", {"hot"}),
                                  stickerPrinter("org-1", {"cold"}, "POS_PRINTER")});
       },
       {head, "Салат", "Изготовлено: 12:00, 05.03.24", "Годен до: 13:30, 05.03.24", "Усл. хранения: от +2 до +6°C",
        "Состав: Томаты, Сыр, Соль",
        "Пищевая ценность на порцию: 250.0 ккал; белки 9.0 г; жиры 20.3 г; углеводы 30.0 г.", ""}},
      {"an option without the label flag: not labelled", [](Menu& m) { m.catalogOption.erase("printProductLabels"); }, {}},
      {"a category without the label flag: not labelled", [](Menu& m) { m.categoryLabels = false; }, {}},
      {"an option applied 0 times: not labelled", [](Menu& m) { m.lineOptionQuantity = 0; }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Menu m;
    c.change(m);
    EXPECT_EQ(linesFor(m), c.expected);
  }
}

}  // namespace
}  // namespace zelmora::testing
