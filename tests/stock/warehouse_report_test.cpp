#include "stock/stock_cloud_fixture.h"
#include "stock/stock_json.h"

#include "components/stock_document_presentation.h"
#include "records/measurement_item.h"
#include "services/stock/stock_lists_repositories.h"
#include "services/stock/warehouse_report.h"
#include "support/fake_clock_drive.h"

#include <QLocale>

namespace zelmora::testing {
namespace {

namespace demo = standin::demo;

using WarehouseReportCloudTest = StockCloudTest;

TEST_F(WarehouseReportCloudTest, TheReportBodyNamesAWarehouseOnlyWhenGiven) {
  stock::WarehousesRepository repository;
  const Json kitchen = runTask(repository.loadLatestWarehouseReport(mobile.host(), QStringLiteral("demo-org-1"),
                                                                    QStringLiteral("demo-wh-kitchen")))
                           .value();
  const Json first = runTask(repository.loadLatestWarehouseReport(mobile.host(), QStringLiteral("demo-org-1"),
                                                                  std::nullopt))
                         .value();
  const auto asked = mobile.http().requestsTo(QStringLiteral("/warehouseLatestReport"));
  ASSERT_EQ(asked.size(), 2);
  // The bodies are compared byte by byte, which fixes the key order and shows that a missing
  // warehouse leaves its key out instead of sending null.
  EXPECT_EQ(asked[0].body, QByteArray(R"({"organizationId":"demo-org-1","warehouseId":"demo-wh-kitchen"})"));
  EXPECT_EQ(asked[1].body, QByteArray(R"({"organizationId":"demo-org-1"})"));
  EXPECT_EQ(kitchen["ingredients"].size(), demo::readDataFile("stock.json")["reports"]["demo-wh-kitchen"]["ingredients"].size());
  // Without a warehouse the cloud answers its choice: the organization's first in id order.
  EXPECT_EQ(first, demo::readDataFile("stock.json")["reports"]["demo-wh-bar"]);
}

TEST_F(WarehouseReportCloudTest, ReportAnswersAreTheReportNullOrTheConnectionError) {
  stock::WarehousesRepository repository;
  // Repeats the same request; each call meets the answer queued on the line before it.
  auto load = [&] {
    QCoro::Task<Json> loading =
        repository.loadLatestWarehouseReport(mobile.host(), QStringLiteral("demo-org-1"), QStringLiteral("x"));
    return runTask(std::move(loading)).value();
  };
  const QString path = QStringLiteral("/warehouseLatestReport");
  mobile.http().queue("POST", path, standin::HttpAnswer::json(R"({"statusCode":200,"report":null})"));
  EXPECT_TRUE(load().is_null()) << "a null report is no error";
  mobile.http().queue("POST", path, standin::HttpAnswer::json(R"({"statusCode":200})"));
  EXPECT_TRUE(load().is_null());
  // The body is a JSON object without a report, so even with status 403 it reads as null. The
  // connection error is kept for bodies that are broken or not an object, such as "{" and "[1]"
  // below.
  mobile.http().queue("POST", path, standin::HttpAnswer::json(R"({"error":"FORBIDDEN"})", 403));
  EXPECT_TRUE(load().is_null());
  mobile.http().queue("POST", path, standin::HttpAnswer::json("{"));
  EXPECT_EQ(load(), Json({{"error", "CONNECTION_ERROR"}}));
  mobile.http().queue("POST", path, standin::HttpAnswer::json("[1]"));
  EXPECT_EQ(load(), Json({{"error", "CONNECTION_ERROR"}}));
}

TEST_F(WarehouseReportCloudTest, TheMovesQueryKeepsItsOrderAndTheReportsDayUnchanged) {
  stock::WarehousesRepository repository;
  // Stays a Json value and is handed on as it came, without being parsed into a date.
  const Json day = demo::readDataFile("stock.json")["reports"]["demo-wh-kitchen"]["forDate"];
  QCoro::Task<Json> loading = repository.loadLatestWarehouseMoves(
      mobile.host(), day, QStringLiteral("ing-potato"), QStringLiteral("demo-org-1"), QStringLiteral("demo-wh-kitchen"));
  const Json moves = runTask(std::move(loading)).value();
  EXPECT_EQ(moves.size(), 11u);
  const auto asked = mobile.http().requestsTo(QStringLiteral("/warehouseMovesByIngredientId"));
  ASSERT_EQ(asked.size(), 1);
  QStringList keys;
  for (const auto& item : asked[0].query.queryItems()) {
    // The cloud prefix is also in the query but is not one of the parameters whose order is
    // checked here.
    if (item.first != u"targetCloudPrefix") keys << item.first;
  }
  EXPECT_EQ(keys, (QStringList{"ingredientId", "organizationId", "warehouseId", "forDate"}));
  EXPECT_EQ(asked[0].query.queryItemValue(QStringLiteral("forDate"), QUrl::FullyDecoded),
            qs(day.get<std::string>()))
      << "the '+' of the zone survives";

  const QString path = QStringLiteral("/warehouseMovesByIngredientId");
  // A missing list, an object in place of the list and a broken body all give an empty array.
  // Unlike the report load, this one does not let the caller tell a failure from a day without
  // moves.
  const char* failures[] = {R"({"statusCode":200})", R"({"statusCode":200,"warehouseMoves":{}})", "{"};
  for (const char* body : failures) {
    SCOPED_TRACE(body);
    mobile.http().queue("GET", path, standin::HttpAnswer::json(body));
    QCoro::Task<Json> again =
        repository.loadLatestWarehouseMoves(mobile.host(), day, QStringLiteral("i"), QStringLiteral("o"), QStringLiteral("w"));
    EXPECT_EQ(runTask(std::move(again)).value(), Json::array());
  }
}

// The units of the conversion tables: grams and millilitres are their own roots.
struct Units {
  std::vector<stock::MeasurementItemPtr> items;
  // Returns null for an id that is not in the table.
  stock::MeasurementItemPtr unit(const char* id) const {
    for (const auto& u : items)
      if (u->id == QString::fromLatin1(id)) return u;
    return nullptr;
  }
  Units() {
    // Two rows are there for the edges: "pcs" has neither a root nor a weight, so it cannot be
    // converted, and "zero" belongs to grams with a weight of 0, by which nothing can be divided.
    for (const char* row : {R"({"_id":"g","rootMeasurementItemId":"g","name":"гр","cloudPrefix":"p","weightInRoot":1})",
                            R"({"_id":"kg","rootMeasurementItemId":"g","name":"кг","cloudPrefix":"p","weightInRoot":1000})",
                            R"({"_id":"ml","rootMeasurementItemId":"ml","name":"мл","cloudPrefix":"p","weightInRoot":1})",
                            R"({"_id":"l","rootMeasurementItemId":"ml","name":"л","cloudPrefix":"p","weightInRoot":1000})",
                            R"({"_id":"pcs","name":"шт","cloudPrefix":"p"})",
                            R"({"_id":"zero","rootMeasurementItemId":"g","name":"ноль","cloudPrefix":"p","weightInRoot":0})"}) {
      const Json j = js(row);
      items.push_back(sales::MeasurementItem::fromJson(j, qs(j["_id"].get<std::string>())));
    }
  }
};

TEST(LeftoversDisplay, EntriesInTheDevicesDisplayUnits) {
  const Units u;
  struct Case {
    const char* name;
    const char* entry;
    stock::ReportKind kind;
    const char* grams;  // display unit ids, nullptr: none
    const char* millilitres;
    // When false, the units are passed with a null gram unit, and the name has to come from the
    // plain text given beside it.
    bool gramUnitLoaded;
    const char* label;  // nullptr: none
    double previous, latest, preparation;
  };
  using K = stock::ReportKind;
  const char* potato = R"({"measurementItemId":"g","previousLeftoverQuantity":15000,"latestQuantity":2500,"preparationQuantity":800})";
  const char* eggs = R"({"measurementItemId":"pcs","previousLeftoverQuantity":120,"latestQuantity":60})";
  const char* milk = R"({"measurementItemId":"ml","previousLeftoverQuantity":5000,"latestQuantity":3200})";
  // Quantities are divided by the weight of the display unit: 15000 g / 1000 = 15 kg, 2500 gives
  // 2.5 and 800 gives 0.8. Eggs as an ingredient stay at 120 pieces, but as a preparation the same
  // entry is taken to be in grams, so 120 / 1000 = 0.12 kg. A display unit that is not loaded
  // leaves name and numbers as they were; one of weight 0 changes the name and leaves the numbers.
  const Case cases[] = {
      {"grams shown in kilograms", potato, K::Ingredients, "kg", nullptr, true, "кг", 15, 2.5, 0.8},
      {"grams without a display unit", potato, K::Ingredients, nullptr, nullptr, true, "гр", 15000, 2500, 800},
      {"pieces are not converted", eggs, K::Ingredients, "kg", "l", true, "шт", 120, 60, 0},
      {"millilitres shown in litres", milk, K::Ingredients, "kg", "l", true, "л", 5, 3.2, 0},
      {"a display unit not loaded", potato, K::Ingredients, "gone", nullptr, true, "гр", 15000, 2500, 800},
      {"a display unit of weight 0 only renames", potato, K::Ingredients, "zero", nullptr, true, "ноль", 15000, 2500, 800},
      {"a preparation in pieces is converted", eggs, K::Preparations, "kg", nullptr, true, "кг", 0.12, 0.06, 0},
      {"a preparation is named in grams", eggs, K::Preparations, nullptr, nullptr, true, "гр", 120, 60, 0},
      {"without a gram unit the cloud's name", eggs, K::Preparations, nullptr, nullptr, false, "g", 120, 60, 0},
      {"an unknown unit has no name", R"({"measurementItemId":"x","latestQuantity":1})", K::Ingredients, nullptr,
       nullptr, true, nullptr, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Turns a null table entry into "no display unit chosen", which is a different case from an id
    // that matches no loaded unit.
    auto opt = [](const char* s) { return s ? std::optional<QString>(QString::fromLatin1(s)) : std::nullopt; };
    // The text "g" in the fourth place is the gram name to fall back on. It differs from the
    // loaded unit's own name, so the label shows which of the two was used.
    const stock::LeftoversUnits units{u.items, c.gramUnitLoaded ? u.unit("g") : nullptr, u.unit("ml"),
                                      QStringLiteral("g"), opt(c.grams), opt(c.millilitres)};
    const stock::LeftoverEntryDisplay shown = stock::leftoverEntryForDisplay(js(c.entry), c.kind, units);
    // An unknown unit gives no name at all, not an empty one; its quantities are still shown as
    // they are.
    EXPECT_EQ(shown.unitName, c.label ? std::optional<QString>(QString::fromUtf8(c.label)) : std::nullopt);
    // Compared with the tolerance of a few last digits, since values such as 0.06 have no exact
    // binary form. A quantity missing from the entry counts as 0.
    EXPECT_DOUBLE_EQ(shown.previousLeftoverQuantity, c.previous);
    EXPECT_DOUBLE_EQ(shown.latestQuantity, c.latest);
    EXPECT_DOUBLE_EQ(shown.preparationQuantity, c.preparation);
  }
}

// No report kind is passed here: the unit of the entry alone decides. Moves of a preparation entry
// in pieces therefore stay in pieces, though the leftovers of such an entry are shown converted to
// grams or kilograms in the test above.
TEST(LeftoversDisplay, MovesFollowTheirEntrysOwnUnit) {
  const Units u;
  const stock::LeftoversUnits units{u.items, u.unit("g"), u.unit("ml"), QStringLiteral("гр"), QStringLiteral("kg"),
                                    QStringLiteral("l")};
  const Json grams = js(R"({"measurementItemId":"g"})");
  const Json pieces = js(R"({"measurementItemId":"pcs"})");
  struct Case {
    const char* move;
    const Json* entry;
    std::optional<double> shown;
  };
  // A correction shows the counted realQuantity, 7000 / 1000 = 7 kg, and falls back to quantity
  // when it is absent, 2000 / 1000 = 2. A sale ignores realQuantity and keeps its sign: -3000 /
  // 1000 = -3. A quantity given as text yields no value instead of 0.
  const Case cases[] = {
      {R"({"type":"correction","realQuantity":7000,"quantity":2000})", &grams, 7.0},
      {R"({"type":"correction","quantity":2000})", &grams, 2.0},
      {R"({"type":"sale","realQuantity":7000,"quantity":-3000})", &grams, -3.0},
      {R"({"type":"sale","quantity":3})", &pieces, 3.0},  // a preparation entry in pieces: moves stay
      {R"({"type":"sale","quantity":"3"})", &grams, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.move);
    EXPECT_EQ(stock::warehouseMoveQuantityForDisplay(js(c.move), *c.entry, units), c.shown);
  }
}

TEST(WarehouseReport, MoveTypeLabelsAndTheIndexWhereTheLastEntryWins) {
  // Incoming and outgoing types of the same operation share a label, so the label does not tell
  // the direction. Matching respects case: "Sale" gets the same empty text as the unknown
  // "return".
  const std::pair<const char*, const char*> labels[] = {
      {"shipment", "Поставка"},          {"move_in", "Перемещение"},          {"realization_in", "Опт. реализация"},
      {"production", "Производство"},    {"sale", "Продажа"},                 {"writeoff", "Списание"},
      {"move_out", "Перемещение"},       {"realization_out", "Опт. реализация"}, {"production_out", "Производство"},
      {"correction", "Инвентаризация"},  {"Sale", ""},                         {"return", ""}};
  for (const auto& [type, label] : labels) {
    EXPECT_EQ(AppStateModel::getHumanReadableWarehouseMoveType(QString::fromLatin1(type)), QString::fromUtf8(label))
        << type;
  }
  EXPECT_EQ(AppStateModel::getHumanReadableWarehouseMoveType(std::nullopt), QString());

  // The id "a" occurs three times, with 1 and then 2 among the ingredients and 5 among the
  // preparations. Within a kind the later entry replaces the earlier one, hence 2; a lookup
  // without a kind ends at 5.
  const stock::WarehouseReportIndex index(
      js(R"({"forDate":"d","ingredients":[{"ingredientId":"a","latestQuantity":1},{"ingredientId":"a","latestQuantity":2},)"
         R"({"ingredientId":"b","latestQuantity":null}],"preparations":[{"ingredientId":"a","latestQuantity":5}]})"));
  EXPECT_EQ(index.latestQuantity(stock::ReportKind::Ingredients, QStringLiteral("a")), 2);
  EXPECT_EQ(index.latestQuantity(stock::ReportKind::Preparations, QStringLiteral("a")), 5);
  EXPECT_EQ(index.latestQuantity(QStringLiteral("a")), 5) << "the preparations come after the ingredients";
  // A null quantity and an id not in the report both read as 0, so the number alone does not show
  // whether an entry exists.
  EXPECT_EQ(index.latestQuantity(QStringLiteral("b")), 0);
  EXPECT_EQ(index.latestQuantity(QStringLiteral("missing")), 0);
  const stock::WarehouseReportIndex copy = index;  // a copy keeps its own report
  EXPECT_EQ(copy.entry(QStringLiteral("a"))->at("latestQuantity"), 5);
  // The first two are what the report load can return in place of a report, so its result can go
  // into the index unchecked.
  for (const Json& report : {Json(nullptr), Json{{"error", "CONNECTION_ERROR"}}, Json::object()}) {
    const stock::WarehouseReportIndex none(report);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.latestQuantity(QStringLiteral("a")), 0);
  }
}

TEST(StockPresentation, QuantityTextsOfDocumentLines) {
  struct Case {
    const char* line;
    const char* unit;
    const char* text;
  };
  // A portion line shows the portions first and the grams in brackets, and there the unit passed
  // in is not used: "гр." appears even when it is empty. A portion count given as text becomes a
  // dash, and without a quantity the brackets are dropped. Portions use the decimal comma, while a
  // plain quantity keeps its JSON form, so 2.5 has a point and 2.0 keeps its zero.
  const Case cases[] = {
      {R"({"quantity":1500})", "гр.", "1500 гр."},
      {R"({"quantity":1500,"quantityUnit":"portion","portionQuantity":3})", "гр.", "3 порц. (1500 гр.)"},
      {R"({"quantity":300,"quantityUnit":"portion","portionQuantity":1.5})", "", "1,5 порц. (300 гр.)"},
      {R"({"quantityUnit":"portion","portionQuantity":"2"})", "", "— порц."},
      {R"({"quantity":2.5})", "кг", "2.5 кг"},
      {R"({"quantity":2.0})", "кг", "2.0 кг"},
      {R"({})", "шт", "— шт"},
      {R"({"quantity":null})", "шт", "— шт"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ui::stockDocumentQuantity(nullptr, js(c.line), QStringLiteral("quantity"), QString::fromUtf8(c.unit)),
              QString::fromUtf8(c.text));
  }
  EXPECT_EQ(ui::stockDocumentGrams(nullptr, 250), QStringLiteral("(250 гр.)"));
  // Both locales are named outright, so the results do not depend on the settings of the machine
  // that runs the test.
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  const QLocale english(QLocale::English, QLocale::UnitedKingdom);
  EXPECT_EQ(ui::stockNumberText(russian, 1.5), QStringLiteral("1,5"));
  EXPECT_EQ(ui::stockNumberText(english, 1.5), QStringLiteral("1.5"));
  EXPECT_EQ(ui::stockNumberText(russian, 2), QStringLiteral("2"));
  // At most three decimals are kept, and the last one is rounded: 1.23456 becomes 1,235. A whole
  // number such as 2 gets no decimals at all.
  EXPECT_EQ(ui::stockNumberText(russian, 1.23456), QStringLiteral("1,235"));
  EXPECT_EQ(ui::stockNumberText(russian, 1234567), QStringLiteral("1234567")) << "no grouping";
}

}  // namespace
}  // namespace zelmora::testing
