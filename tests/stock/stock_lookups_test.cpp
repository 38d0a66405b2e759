/*
 * Checks lookups that answer from lists set on the state object beforehand: warehouses,
 * counteragents, categories, units and barcode rows. The tests build records from JSON rows, hand
 * them over through a setter and compare ids, names or labels, mostly including their order. Rules
 * that recur are that the last row wins when an id occurs twice, and that a lookup without a match
 * gives null or an empty result. Which order a list comes back in depends on the lookup, so the
 * expected lists are not interchangeable.
 */
#include "support/app_state_fixture.h"

#include "records/ingredient.h"
#include "records/measurement_item.h"
#include "records/preparation.h"
#include "records/product.h"

#include "stock/stock_json.h"

#include <nlohmann/json.hpp>

namespace zelmora::testing {
namespace {

using StockLookupsTest = AppStateFixture;

// The rows are not in id order, so a sorted answer can be told from one in list order. "wb" and
// "wB" differ only in case, and "wn" has no organization.
stock::WarehouseList warehouses() {
  stock::WarehouseList out;
  for (const char* row : {R"({"_id":"wb","cloudPrefix":"p","name":"Бар","organizationId":"o1"})",
                          R"({"_id":"wa","cloudPrefix":"p","name":"Кухня","organizationId":"o1"})",
                          R"({"_id":"wc","cloudPrefix":"p","name":"Город","organizationId":"o2"})",
                          R"({"_id":"wB","cloudPrefix":"p","name":"Старый бар","organizationId":"o1"})",
                          R"({"_id":"wn","cloudPrefix":"p","name":"Без организации"})"}) {
    out.push_back(stock::Warehouse::fromRow(js(row)));
  }
  return out;
}

// Keeps the order of the list, so comparing the result checks the order as well as the members.
QStringList ids(const stock::WarehouseList& list) {
  QStringList out;
  for (const auto& w : list) out << w->id;
  return out;
}

TEST_F(StockLookupsTest, WarehousesByOrganizationAreInCodeUnitOrderOfTheirIds) {
  state->setWarehouses(warehouses());
  // "B" (0x42) sorts before "a" (0x61) in code units.
  EXPECT_EQ(ids(state->getWarehousesByOrganizationId(QStringLiteral("o1"))),
            (QStringList{QStringLiteral("wB"), QStringLiteral("wa"), QStringLiteral("wb")}));
  // The single lookup gives the first of the sorted list, so it is "wB" although "wb" stands first
  // in the rows.
  EXPECT_EQ(state->getWarehouseByOrganizationId(QStringLiteral("o1"))->id, QStringLiteral("wB"));
  EXPECT_TRUE(state->getWarehousesByOrganizationId(QStringLiteral("o9")).empty());
  // No organization asked for means no warehouse, even though "wn" has no organization either.
  EXPECT_FALSE(state->getWarehouseByOrganizationId(std::nullopt));

  struct Case {
    const char* organization;
    const char* warehouse;  // nullptr: none
    const char* expected;   // nullptr: none
  };
  // An id that is not in the list falls back just like a foreign one: o2 with "missing" gives
  // "wc", the only warehouse of o2.
  const Case cases[] = {
      {"o1", "wb", "wb"},   // its own organization's
      {"o1", "wc", "wB"},   // another organization's: the organization's first
      {"o1", nullptr, "wB"},
      {"o2", "missing", "wc"},
      {"o9", "wc", nullptr},  // an organization without warehouses
      {"o9", "wn", nullptr},  // a warehouse without organization never matches
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.organization) + " " + (c.warehouse ? c.warehouse : "none"));
    const auto w = state->getStockWarehouse(QString::fromLatin1(c.organization),
                                            c.warehouse ? std::optional<QString>(QString::fromLatin1(c.warehouse))
                                                        : std::nullopt);
    if (c.expected) {
      // Stops the test on null before the next line dereferences the pointer.
      ASSERT_TRUE(w);
      EXPECT_EQ(w->id, QString::fromLatin1(c.expected));
    } else {
      EXPECT_FALSE(w);
    }
  }
  // Unlike the lookup by organization, this one keeps the order of the list and does not sort:
  // "wb" and "wc" come before "wB". It also spans organizations and includes "wn", which has none.
  EXPECT_EQ(ids(state->getWarehousesExceptOne(QStringLiteral("wa"))),
            (QStringList{QStringLiteral("wb"), QStringLiteral("wc"), QStringLiteral("wB"), QStringLiteral("wn")}));
}

TEST_F(StockLookupsTest, LastMatchesAndCounteragentsOfATypeWithTheUntyped) {
  auto list = warehouses();
  // A second row with the id "wa" goes to the end of the list, so the lookup by id must give
  // "Кухня 2" and not "Кухня".
  list.push_back(stock::Warehouse::fromRow(js(R"({"_id":"wa","cloudPrefix":"p","name":"Кухня 2","organizationId":"o1"})")));
  state->setWarehouses(list);
  EXPECT_EQ(state->getWarehouseById(QStringLiteral("wa"))->name, QStringLiteral("Кухня 2"));
  EXPECT_FALSE(state->getWarehouseById(std::nullopt));

  stock::CounteragentList agents;
  for (const char* row : {R"({"_id":"s","cloudPrefix":"p","name":"Поставщик","type":"supplier"})",
                          R"({"_id":"c","cloudPrefix":"p","name":"Покупатель","type":"customer"})",
                          R"({"_id":"n","cloudPrefix":"p","name":"Без роли"})",
                          R"({"_id":"s","cloudPrefix":"p","name":"Поставщик 2","type":"supplier"})"}) {
    agents.push_back(stock::Counteragent::fromRow(js(row)));
  }
  state->setCounteragents(agents);
  auto names = [](const stock::CounteragentList& l) {
    QStringList out;
    for (const auto& a : l) out << a->name;
    return out;
  };
  // A counteragent without a type counts for whichever type is asked: "Без роли" appears here and
  // again under supplier, at its place in the list.
  EXPECT_EQ(names(state->getCounteragentsByType(QStringLiteral("customer"))),
            (QStringList{QStringLiteral("Покупатель"), QStringLiteral("Без роли")}));
  // The filter does not merge duplicate ids: both rows with the id "s" come out, while the lookup
  // by id below gives only the later one.
  EXPECT_EQ(names(state->getCounteragentsByType(QStringLiteral("supplier"))),
            (QStringList{QStringLiteral("Поставщик"), QStringLiteral("Без роли"), QStringLiteral("Поставщик 2")}));
  EXPECT_EQ(state->getCounteragentById(QStringLiteral("s"))->name, QStringLiteral("Поставщик 2"));

  state->setShipmentCategories({stock::ShipmentCategory::fromRow(js(R"({"_id":"k","cloudPrefix":"p","name":"A"})")),
                                stock::ShipmentCategory::fromRow(js(R"({"_id":"k","cloudPrefix":"p","name":"B"})"))});
  EXPECT_EQ(state->getShipmentCategoryById(QStringLiteral("k"))->name, QStringLiteral("B"));
  state->setWriteoffCategories({stock::WriteoffCategory::fromRow(js(R"({"_id":"k","cloudPrefix":"p","name":"A"})"))});
  EXPECT_EQ(state->getWriteoffCategoryById(QStringLiteral("k"))->name, QStringLiteral("A"));
  EXPECT_FALSE(state->getWriteoffCategoryById(QStringLiteral("x")));
}

TEST_F(StockLookupsTest, TheWarehouseHintNamesTheStockWarehouseOfAnItemKeptInSeveral) {
  state->setWarehouses(warehouses());
  // The ingredient "both" is kept in two warehouses of o1 but in one of o2, and "one" in a single
  // warehouse. The rows carry no id, so it is passed as a separate argument.
  state->setIngredients({catalog::Ingredient::fromJson(
                             js(R"({"name":"Молоко","cloudPrefix":"p","measurementItemId":"ml",)"
                                R"("warehouseIdsPerOrganization":{"o1":["wa","wb"],"o2":["wc"]}})"),
                             QStringLiteral("both")),
                         catalog::Ingredient::fromJson(
                             js(R"({"name":"Соль","cloudPrefix":"p","measurementItemId":"g",)"
                                R"("warehouseIdsPerOrganization":{"o1":["wa"]}})"),
                             QStringLiteral("one"))});
  state->setPreparations({sales::Preparation::fromJson(
      js(R"({"cloudPrefix":"p","name":"Соус","outputWeight":1000,"warehouseIdsPerOrganization":{"o1":["wa","wb"]}})"),
      QStringLiteral("sauce"))});
  struct Case {
    const char* item;
    const char* warehouse;
    const char* organization;
    const char* label;
  };
  // The hint appears only if the item has several warehouses in the organization. It names the
  // resolved stock warehouse, not necessarily one that keeps the item: with "wc" and o1, "wc"
  // belongs to o2, so the first of o1 by id, "wB", is named although "both" lists only "wa" and
  // "wb". The item's type counts as well as its id: a product with the id "both" gets no hint from
  // the ingredient.
  const Case cases[] = {
      {R"({"type":"ingredient","itemId":"both"})", "wa", "o1", " (Кухня)"},
      {R"({"type":"ingredient","itemId":"both"})", "wc", "o1", " (Старый бар)"},  // the organization's first
      {R"({"type":"ingredient","itemId":"both"})", "wb", nullptr, " (Бар)"},
      {R"({"type":"ingredient","itemId":"one"})", "wa", "o1", ""},
      {R"({"type":"preparation","itemId":"sauce"})", "wa", "o1", " (Кухня)"},
      {R"({"type":"product","itemId":"both"})", "wa", "o1", ""},
      {R"({"type":"ingredient","itemId":"both"})", "wc", "o2", ""},  // one warehouse in o2
      {R"({"type":"ingredient","itemId":"both"})", nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    auto opt = [](const char* s) { return s ? std::optional<QString>(QString::fromLatin1(s)) : std::nullopt; };
    EXPECT_EQ(state->stockItemWarehouseLabel(js(c.item), opt(c.warehouse), opt(c.organization)),
              QString::fromUtf8(c.label));
  }
}

TEST_F(StockLookupsTest, UnitsOfferedForEachKindOfItem) {
  MeasurementItemList units;
  // Grams are their own root and kilograms point to them with a weight of 1000. Millilitres name
  // no root themselves, although litres name them as theirs; the milk case below depends on this
  // gap.
  for (const char* row : {R"({"_id":"g","rootMeasurementItemId":"g","name":"гр","cloudPrefix":"p","weightInRoot":1})",
                          R"({"_id":"kg","rootMeasurementItemId":"g","name":"кг","cloudPrefix":"p","weightInRoot":1000})",
                          R"({"_id":"pcs","name":"шт","cloudPrefix":"p"})",
                          R"({"_id":"ml","name":"мл","cloudPrefix":"p"})",
                          R"({"_id":"l","rootMeasurementItemId":"ml","name":"л","cloudPrefix":"p","weightInRoot":1000})"}) {
    const Json j = js(row);
    units.push_back(sales::MeasurementItem::fromJson(j, qs(j["_id"].get<std::string>())));
  }
  state->setMeasurementItems(units);
  state->setIngredients(
      {catalog::Ingredient::fromJson(js(R"({"name":"Сахар","cloudPrefix":"p","measurementItemId":"kg"})"),
                                     QStringLiteral("sugar")),
       catalog::Ingredient::fromJson(js(R"({"name":"Молоко","cloudPrefix":"p","measurementItemId":"ml"})"),
                                     QStringLiteral("milk"))});
  // Both preparations weigh 1000, but one yields 4 portions and the other 0, which leaves no
  // portion weight to derive.
  state->setPreparations(
      {sales::Preparation::fromJson(js(R"({"cloudPrefix":"p","name":"Соус","outputWeight":1000,"outputPortions":4})"),
                                    QStringLiteral("four")),
       sales::Preparation::fromJson(js(R"({"cloudPrefix":"p","name":"Тесто","outputWeight":1000,"outputPortions":0})"),
                                    QStringLiteral("none"))});
  // The portion unit is not among the rows set above but is added by the lookup, so its weight is
  // printed behind its name. The weight is tested before it is read, because units such as "шт"
  // have none.
  auto names = [](const std::vector<AppStateModel::MeasurementItemPtr>& list) {
    QStringList out;
    for (const auto& u : list) {
      out << u->name + (u->weightInRoot && u->id == u"portion" ? u'=' + u->weightInRoot->toString() : QString());
    }
    return out;
  };
  struct Case {
    const char* item;  // nullptr: no item
    bool portions;
    std::optional<double> portionWeight;
    QStringList expected;
  };
  // Sugar is measured in kilograms, whose root is grams, so the units with that root are offered:
  // "гр" and "кг". A preparation gets grams but not kilograms. If portions are wanted, one portion
  // weighs 1000 / 4 = 250; a given weight of 120 replaces that, and with 0 portions the unit is
  // left out. A product gets only pieces, even with portions asked for.
  const Case cases[] = {
      {nullptr, false, std::nullopt, {"гр", "кг", "шт", "мл", "л"}},
      {R"({"type":"ingredient","itemId":"sugar"})", false, std::nullopt, {"гр", "кг"}},
      {R"({"type":"ingredient","itemId":"milk"})", false, std::nullopt, {}},  // its unit has no root
      {R"({"type":"ingredient","itemId":"unknown"})", false, std::nullopt, {}},
      {R"({"type":"preparation","itemId":"four"})", false, std::nullopt, {"гр"}},
      {R"({"type":"preparation","itemId":"four"})", true, std::nullopt, {"гр", "порц.=250.0"}},
      {R"({"type":"preparation","itemId":"four"})", true, 120.0, {"гр", "порц.=120.0"}},
      {R"({"type":"preparation","itemId":"none"})", true, std::nullopt, {"гр"}},
      {R"({"type":"product","itemId":"x"})", true, std::nullopt, {"шт"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item ? c.item : "none");
    // For the row without an item this JSON null is only a placeholder: the call gets a null
    // pointer, which means "no item" and offers the whole list.
    const Json item = c.item ? js(c.item) : Json();
    EXPECT_EQ(names(state->getAvailableMeasurementItemsForItem(c.item ? &item : nullptr, c.portions, c.portionWeight)),
              c.expected);
  }
  // The lookup by ingredient must agree with the one by item JSON for sugar. A null ingredient,
  // like a null item, gives all 5 units.
  EXPECT_EQ(names(state->getAvailableMeasurementItemsForIngredient(state->getIngredientById(QStringLiteral("sugar")).get())),
            (QStringList{"гр", "кг"}));
  EXPECT_EQ(state->getAvailableMeasurementItemsForIngredient(nullptr).size(), 5u);
}

TEST_F(StockLookupsTest, BarcodeRowsOfTheOrganizationsProductsByName) {
  auto product = [](const char* json, const char* id) { return sales::Product::fromJson(js(json), QString::fromLatin1(id)); };
  // The rows cover four situations: two barcodes that are not in ascending order, a product shared
  // by two organizations, one with an empty barcode list, and one that names no organization.
  state->setProducts({product(R"({"realId":"p2","name":"Чай","price":1,"barcodes":["2","1"],"organizations":["o1"]})", "p2"),
                      product(R"({"realId":"p1","name":"Кофе","price":1,"barcodes":["3"],"organizations":["o1","o2"]})", "p1"),
                      product(R"({"realId":"p3","name":"Морс","price":1,"barcodes":[],"organizations":["o1"]})", "p3"),
                      product(R"({"realId":"p4","name":"Квас","price":1,"barcodes":["9"]})", "p4")});
  QStringList rows;
  for (const Json& row : state->getBarcodeItemsFromProductsByOrganizationId(QStringLiteral("o1"))) {
    rows << qs(row["barcode"].get<std::string>()) + u':' + qs(row["productName"].get<std::string>()) + u':' +
                qs(row["productId"].get<std::string>());
  }
  // Products are sorted by name, so "Кофе" comes before "Чай" although it was set later, while the
  // barcodes keep their order within the product, "2" before "1". "Морс" has no barcodes and gives
  // no row. "Квас" names no organization and is left out, unlike a counteragent without a type,
  // which matches whichever type is asked.
  EXPECT_EQ(rows, (QStringList{"3:Кофе:p1", "2:Чай:p2", "1:Чай:p2"}));
}

}  // namespace
}  // namespace zelmora::testing
