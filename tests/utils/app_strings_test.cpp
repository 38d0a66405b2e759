/*
 * Checks the currency code and the measurement unit names that AppStrings derives from a JSON box
 * of cloud information, passed as a pointer that may be null. Each test runs a table of inputs
 * through one static function and compares the resulting QString. Between them they fix the
 * fallbacks: the code is RUB and the unit name stays Russian whenever the box is absent or holds
 * no usable value.
 */
#include "utils/app_strings.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <optional>

namespace zelmora::ui {
namespace {

TEST(AppStringsTest, CurrencyCode) {
  struct Case {
    const char* what;
    std::optional<const char*> cloudInformation;  // JSON text; none = box closed
    const char* code;
  };
  const Case cases[] = {
      {"box not open", std::nullopt, "RUB"},
      {"not a map", R"([1,2])", "RUB"},
      {"no currency", R"({"language":"en-US"})", "RUB"},
      {"null currency", R"({"currency":null})", "RUB"},
      {"currency not a text", R"({"currency":398})", "RUB"},
      {"KZT", R"({"currency":"KZT"})", "KZT"},
      {"AED", R"({"currency":"AED","language":"ar-AE"})", "AED"},
  };
  for (const Case& c : cases) {
    std::optional<Json> info;
    // Without a text, info stays empty and the call below gets a null pointer, which is how a
    // closed box is expressed.
    if (c.cloudInformation) info = Json::parse(*c.cloudInformation);
    EXPECT_EQ(AppStrings::currencyCode(info ? &*info : nullptr), QString::fromUtf8(c.code)) << c.what;
  }
}

// The language tag is matched whole and by case: "en-US" turns "литр" into "liter", while "en" and
// "EN-US" leave the Russian names.
TEST(AppStringsTest, UnitNamesInTheAccountLanguage) {
  struct Row {
    const char* language;
    // Same order as russian below, since both are read with one index.
    const char* names[6];
  };
  const char* russian[6] = {"гр", "кг", "мл", "литр", "шт", "л"};
  const Row rows[] = {
      {"en-GB", {"g", "kg", "ml", "litre", "pcs", "l"}},   {"en-US", {"g", "kg", "ml", "liter", "pcs", "l"}},
      {"tr-TR", {"g", "kg", "ml", "litre", "adet", "l"}},  {"kk-KZ", {"г", "кг", "мл", "литр", "дана", "л"}},
      {"ar-AE", {"غ", "كغ", "مل", "لتر", "قطعة", "ل"}},    {"fr-FR", {"g", "kg", "ml", "litre", "pce", "l"}},
      {"es-ES", {"g", "kg", "ml", "litro", "ud", "l"}},    {"de-DE", {"g", "kg", "ml", "Liter", "Stk.", "l"}},
      {"ru-RU", {"гр", "кг", "мл", "литр", "шт", "л"}},   {"en", {"гр", "кг", "мл", "литр", "шт", "л"}},
      {"EN-US", {"гр", "кг", "мл", "литр", "шт", "л"}},
  };
  for (const Row& row : rows) {
    const Json info = {{"language", row.language}};
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(AppStrings::cloudMeasurementItemName(QString::fromUtf8(russian[i]), &info),
                QString::fromUtf8(row.names[i]))
          << row.language << " " << russian[i];
    }
    // A name outside the six known ones comes back unchanged in every language.
    EXPECT_EQ(AppStrings::cloudMeasurementItemName(QStringLiteral("порц."), &info), QStringLiteral("порц."));
    EXPECT_EQ(AppStrings::cloudMeasurementItemName(QStringLiteral("Литр"), &info), QStringLiteral("Литр"))
        << "names are matched exactly";
  }
}

TEST(AppStringsTest, UnitNamesWithoutUsableCloudInformationStayRussian) {
  const Json notMap = Json::array({1});
  const Json noLanguage = {{"currency", "RUB"}};
  const Json numberLanguage = {{"language", 5}};
  // The cast gives the list one element type; a bare nullptr beside Json pointers would not
  // deduce.
  for (const Json* info : {static_cast<const Json*>(nullptr), &notMap, &noLanguage, &numberLanguage})
    EXPECT_EQ(AppStrings::cloudMeasurementItemName(QStringLiteral("шт"), info), QStringLiteral("шт"));
}

}  // namespace
}  // namespace zelmora::ui
