// Recognised rows to form lines: the merge of the mapped and the raw rows,
// the reading of the document's numbers and units, and one line per row.

#include "services/shipments/recognition_prefill.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>

namespace zelmora::testing {
namespace {

using namespace shipments;

// "упаковка" has a unit of its own here so the test can tell a name the lookup knows from the
// short packaging words, which are read as pieces.
const std::map<QString, QString> kUnits = {{QStringLiteral("шт"), QStringLiteral("mi-pcs")},
                                           {QStringLiteral("кг"), QStringLiteral("mi-kg")},
                                           {QStringLiteral("упаковка"), QStringLiteral("mi-pack")}};

// Ignores case but trims nothing. "К г." therefore finds кг only because the code under test
// strips the space and the dot before asking, and an unknown name such as "ящик" gives nullopt.
std::optional<QString> unitByName(const QString& name) {
  for (const auto& [unit, id] : kUnits)
    if (unit.compare(name, Qt::CaseInsensitive) == 0) return id;
  return std::nullopt;
}

// The mapped rows, those the cloud has tied to ingredients, go to ingredients; the raw rows of the
// document go to ingredientsObjects. The type decides whether the raw ones are read at all.
stock::RecognitionOperation operation(Json mapped, Json raw, const char* type = "DOCUMENT") {
  stock::RecognitionOperation op;
  op.cloudPrefix = QStringLiteral("demo");
  op.type = QString::fromLatin1(type);
  op.ingredients = std::move(mapped);
  op.ingredientsObjects = std::move(raw);
  return op;
}

// A missing, null or non-text name becomes "∅" instead of throwing. The direct access is reached
// only once the name is known to be a string, as operator[] on a const row needs the key to exist.
std::vector<std::string> originalNames(const Json& rows) {
  std::vector<std::string> out;
  for (const Json& row : rows) out.push_back(row.value("originalName", Json()).is_string() ? row["originalName"].get<std::string>() : "∅");
  return out;
}

// Traced by raw position: 0 is new, 1 and 2 are a total and a tax line and drop out, 3 matches the
// mapped bread and takes its place, 4 has too few letters, 5 has enough, 6 has no amount and 7
// stays because its cost was given, though unreadable. The cheese is in no raw row and so comes
// last.
TEST(RecognitionRows, MergeKeepsDocumentOrderAndSkipsWhatIsNoGoods) {
  const Json mapped = Json::array({Json{{"originalName", "Хлеб"}, {"ingredientId", "ing-bread"}},
                                   Json{{"originalName", "Сыр"}, {"ingredientId", "ing-cheese"}}});
  const Json raw = Json::array({Json{{"name", "Молоко"}, {"matchingName", "  молоко "}, {"quantity", "2"}},
                                Json{{"name", "Итого к оплате"}, {"totalItemCost", "500"}},
                                Json{{"name", "НДС 20%"}, {"totalItemCost", "80"}},
                                Json{{"name", "Хлеб"}, {"quantity", "1"}},
                                Json{{"name", "а б"}, {"quantity", "1"}},     // two letters
                                Json{{"name", "а б в"}, {"quantity", "1"}},   // three
                                Json{{"name", "Соль"}},                       // no amount at all
                                Json{{"name", "Перец"}, {"cost", "abc"}}});   // unreadable counts as given
  const auto op = operation(mapped, raw);
  const Json rows = getRecognitionIngredients(&op, unitByName);
  EXPECT_EQ(originalNames(rows), (std::vector<std::string>{"Молоко", "Хлеб", "а б в", "Перец", "Сыр"}))
      << "new rows and mapped rows in document order, the unnamed mapped row last";
  // A mapped row carries its position among the mapped rows, so the cheese has 1 although it is
  // fifth in the result. New rows carry their raw position instead, as the 5 of "а б в" shows
  // below.
  EXPECT_EQ(rows[1]["recognitionIngredientIndex"], 0);
  EXPECT_EQ(rows[4]["recognitionIngredientIndex"], 1);
  // A new row has exactly its keys, in order.
  std::vector<std::string> keys;
  for (const auto& [key, value] : rows[0].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"ingredientId", "ingredientName", "originalName", "matchingName",
                                            "recognitionSourceIndex", "quantity", "cost", "totalItemCost", "taxType",
                                            "measurementItemId"}));
  EXPECT_EQ(rows[0]["matchingName"], "молоко");
  EXPECT_EQ(rows[0]["recognitionSourceIndex"], 0);
  EXPECT_EQ(rows[0]["quantity"], 2);
  EXPECT_EQ(rows[2]["recognitionSourceIndex"], 5);
  // The unreadable "abc" becomes null and not 0, so the cost is not taken for a real price of
  // zero.
  EXPECT_TRUE(rows[3]["cost"].is_null());

  // A receipt, or no raw rows: the mapped rows alone, in the cloud's order.
  for (const auto& [type, rawRows] : {std::pair{"CHECK", raw}, std::pair{"DOCUMENT", Json::array()}, std::pair{"DOCUMENT", Json()}}) {
    // For a CHECK the raw rows are there but ignored; for a DOCUMENT they are an empty array and
    // then a null. All three must give the mapped rows untouched.
    const auto only = operation(mapped, rawRows, type);
    EXPECT_EQ(originalNames(getRecognitionIngredients(&only, unitByName)), (std::vector<std::string>{"Хлеб", "Сыр"})) << type;
  }
  EXPECT_TRUE(getRecognitionIngredients(nullptr, unitByName).empty());
}

// In "1 234,5|" the space and the bar are dropped and the comma becomes the decimal point, giving
// 1234.5. "NaN" and "inf" must give null even though common number parsers accept them, since
// neither can be used as an amount.
TEST(RecognitionRows, RawNumbersAndUnits) {
  const struct {
    Json raw;
    Json read;
  } numbers[] = {
      {"1 234,5|", 1234.5}, {"12", 12}, {" 0,25 ", 0.25}, {Json(3.5), 3.5}, {Json(7), 7},
      {"NaN", Json()},      {"abc", Json()}, {"", Json()},  {Json(), Json()}, {"inf", Json()},
  };
  for (const auto& n : numbers) {
    const Json read = readRecognisedNumber(n.raw);
    EXPECT_EQ(read, n.read) << n.raw.dump();
    // JSON numbers compare equal across kinds, 12 with 12.0, so the kind is checked apart: a whole
    // number in the document must stay an integer.
    EXPECT_EQ(read.is_number_integer(), n.read.is_number_integer()) << n.raw.dump();
  }

  const struct {
    Json raw;
    std::optional<QString> unitId;
  } units[] = {
      {"Упак.", QStringLiteral("mi-pcs")}, {"КОР", QStringLiteral("mi-pcs")},  {"рул-", QStringLiteral("mi-pcs")},
      {"порц", QStringLiteral("mi-pcs")},  {"на бор", QStringLiteral("mi-pcs")}, {"упаковка", QStringLiteral("mi-pack")},
      {"К г.", QStringLiteral("mi-kg")},   {"ящик", std::nullopt},              {Json(), std::nullopt},
  };
  for (const auto& u : units) {
    // Units are tested through the whole merge. The name and the quantity are there so that the
    // row passes for goods and is not skipped, whatever its unit.
    const auto op = operation(Json::array(), Json::array({Json{{"name", "Товар"}, {"quantity", 1}, {"measurementItem", u.raw}}}));
    const Json rows = getRecognitionIngredients(&op, unitByName);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["measurementItemId"], textOrNull(u.unitId)) << u.raw.dump();
  }
}

// In the first case 240 for 2 is 120 each with VAT, and 120 / 1.2 is 100 net. The second has a
// quantity of 0, so its price is 0 instead of a division by zero, and its unit is cleared because
// milk is not offered in mi-kg. The third has no ingredient and no tax: 100 / 4 is 25 and any unit
// stays.
TEST(RecognitionRows, LinesKeepTheProposalTheOfferedUnitAndTheNetPrice) {
  const auto offers = [](const std::optional<QString>& ingredient, const QString& unit) {
    if (!ingredient) return true;  // without an ingredient every loaded unit
    return *ingredient == u"ing-milk" && (unit == u"mi-l" || unit == u"mi-ml");
  };
  const struct {
    Json row;
    Json baseCost;
    Json unit;
  } cases[] = {
      {Json{{"ingredientId", "ing-milk"}, {"quantity", 2}, {"totalItemCost", 240}, {"taxType", 0.2}, {"measurementItemId", "mi-l"}}, 100.0, "mi-l"},
      {Json{{"ingredientId", "ing-milk"}, {"quantity", 0}, {"totalItemCost", 240}, {"measurementItemId", "mi-kg"}}, 0, Json()},
      {Json{{"ingredientId", nullptr}, {"quantity", 4}, {"totalItemCost", 100}, {"measurementItemId", "mi-kg"}}, 25.0, "mi-kg"},
  };
  for (const auto& c : cases) {
    Json row = c.row;
    row["matchingName"] = "  молоко ";
    row["recognitionIngredientIndex"] = 3;
    const Json line = recognisedShipmentLine(row, offers);
    // The proposed ingredient is kept in a key of its own, null included, so it can still be told
    // from what the user chooses later.
    EXPECT_EQ(line["recognizedIngredientId"], row["ingredientId"]);
    EXPECT_EQ(line["matchingName"], "молоко");
    EXPECT_EQ(line["recognitionIngredientIndex"], 3);
    EXPECT_EQ(line["measurementItemId"], c.unit) << c.row.dump();
    EXPECT_EQ(line["baseCost"], c.baseCost) << c.row.dump();
  }
  // The written keys come first, in their order.
  const Json line = recognisedShipmentLine(cases[0].row, offers);
  std::vector<std::string> keys;
  for (const auto& [key, value] : line.items()) keys.push_back(key);
  // Only the first 14 keys have a fixed order; others may follow. A shorter line would be padded
  // with empty strings here and fail the comparison.
  keys.resize(14);
  EXPECT_EQ(keys, (std::vector<std::string>{"ingredientId", "ingredientName", "originalName", "matchingName",
                                            "recognizedIngredientId", "recognitionIngredientIndex", "recognitionSourceIndex",
                                            "quantity", "taxType", "measurementItemId", "previousCost", "totalItemCost",
                                            "cost", "baseCost"}));
  EXPECT_DOUBLE_EQ(line["totalItemCost"].get<double>(), 240);
}

}  // namespace
}  // namespace zelmora::testing
