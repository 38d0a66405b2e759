/*
 * Looks up account-dependent texts in the cloud information passed in: the currency code is read
 * directly, while a unit name is translated through a fixed table chosen by the account's
 * language. Both lookups return a default when the record is absent or has another shape, so
 * callers need not check it first.
 */
#include "utils/app_strings.h"

#include <nlohmann/json.hpp>

#include <array>

namespace zelmora::ui {

namespace {

// Position i translates kRussianUnits[i], so a unit added or moved there must change in each row
// too.
struct UnitRow {
  const char* language;
  std::array<const char*, 6> names;  // in the order of kRussianUnits
};

constexpr std::array<const char*, 6> kRussianUnits = {"гр", "кг", "мл", "литр", "шт", "л"};

// Languages are compared as exact text: "de" does not find the "de-DE" row.
constexpr UnitRow kUnitRows[] = {
    {"en-GB", {"g", "kg", "ml", "litre", "pcs", "l"}},
    {"en-US", {"g", "kg", "ml", "liter", "pcs", "l"}},
    {"tr-TR", {"g", "kg", "ml", "litre", "adet", "l"}},
    {"kk-KZ", {"г", "кг", "мл", "литр", "дана", "л"}},
    {"ar-AE", {"غ", "كغ", "مل", "لتر", "قطعة", "ل"}},
    {"fr-FR", {"g", "kg", "ml", "litre", "pce", "l"}},
    {"es-ES", {"g", "kg", "ml", "litro", "ud", "l"}},
    {"de-DE", {"g", "kg", "ml", "Liter", "Stk.", "l"}},
};

}  // namespace

QString AppStrings::currencyCode(const Json* cloudInformation) {
  const QString fallback = QStringLiteral("RUB");
  if (!cloudInformation || !cloudInformation->is_object()) return fallback;
  auto it = cloudInformation->find("currency");
  // Reading another type as a string would throw, so a number or null takes the fallback.
  if (it == cloudInformation->end() || !it->is_string()) return fallback;
  return QString::fromStdString(it->get<std::string>());
}

QString AppStrings::cloudMeasurementItemName(const QString& name, const Json* cloudInformation) {
  if (!cloudInformation || !cloudInformation->is_object()) return name;
  auto lang = cloudInformation->find("language");
  if (lang == cloudInformation->end() || !lang->is_string()) return name;
  const std::string language = lang->get<std::string>();
  for (const UnitRow& row : kUnitRows) {
    if (language != row.language) continue;
    const std::string unit = name.toStdString();
    // "литр" under "tr-TR" matches at index 3 and gives "litre".
    for (std::size_t i = 0; i < kRussianUnits.size(); ++i)
      if (unit == kRussianUnits[i]) return QString::fromUtf8(row.names[i]);
    return name;
  }
  return name;
}

}  // namespace zelmora::ui
