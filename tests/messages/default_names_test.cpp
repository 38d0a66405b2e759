/*
 * Checks how built-in names are found and turned into another language. A name is looked up by its
 * kind and its exact text, in whichever of the tested languages it is written, and the catalog
 * passed in decides the language of the answer. Text with no row under its kind comes back as it
 * went in. The same rows give the seed keys, which the last test pins for two kinds.
 */
#include <gtest/gtest.h>

#include "localizations.h"

#include "l10n/default_names.h"

using namespace zelmora::l10n;

TEST(DefaultNames, RowCountsPerKind) {
  struct Case {
    const char16_t* kind;
    int rows;
  };
  // An unknown kind such as "other" has zero rows and is no error.
  const Case cases[] = {{u"ingredientCategory", 323}, {u"transactionCategory", 157}, {u"writeoffCategory", 56},
                        {u"paymentMethod", 37},       {u"measurementItem", 28},      {u"shipmentCategory", 24},
                        {u"other", 0}};
  for (const Case& c : cases) EXPECT_EQ(defaultNameRowCount(c.kind), c.rows) << QString::fromUtf16(c.kind).toStdString();
}

TEST(DefaultNames, Localize) {
  struct Case {
    const AppLocalizations& catalog;
    std::optional<QString> name;
    const char16_t* kind;
    const char16_t* want;
  };
  // Absent and empty names both give empty text. Units keep a dot that is not part of the row:
  // "шт." in German is "шт" turned into "Stk." plus the old dot, hence "Stk..", while "Stk." is a
  // row by itself and gives "шт" with no dot left.
  const Case cases[] = {
      {kRu, std::nullopt, u"paymentMethod", u""},
      {kRu, QStringLiteral(""), u"paymentMethod", u""},
      {kRu, QStringLiteral("Cash"), u"paymentMethod", u"Наличными"},
      {kEn, QStringLiteral("Наличными"), u"paymentMethod", u"Cash"},
      {kTr, QStringLiteral("Наличными"), u"paymentMethod", u"Nakit"},
      {kEs, QStringLiteral("Efectivo"), u"paymentMethod", u"Efectivo"},
      {kEn, QStringLiteral("Наличными"), u"transactionCategory", u"Наличными"},
      {kEn, QStringLiteral("наличными"), u"paymentMethod", u"наличными"},
      {kEn, QStringLiteral("Наличными "), u"paymentMethod", u"Наличными "},
      {kDe, QStringLiteral("шт."), u"measurementItem", u"Stk.."},
      {kRu, QStringLiteral("Stk."), u"measurementItem", u"шт"},
      {kEn, QStringLiteral("гр."), u"measurementItem", u"g."},
      {kRu, QStringLiteral("гр."), u"measurementItem", u"гр."},
      {kEn, QStringLiteral("кг.."), u"measurementItem", u"kg.."},
      {kEn, QStringLiteral("кг."), u"paymentMethod", u"кг."},
      {kEn, QStringLiteral("порц."), u"measurementItem", u"port."},
      {kEn, QStringLiteral("port."), u"measurementItem", u"port."},
      {kEn, QStringLiteral("литр"), u"measurementItem", u"litre"},
      {kEnUs, QStringLiteral("литр"), u"measurementItem", u"liter"},
      {kEnUs, QStringLiteral("liter"), u"measurementItem", u"liter"},
      {kRu, QStringLiteral("liter"), u"measurementItem", u"литр"},
      {kRu, QStringLiteral("Other"), u"transactionCategory", u"Другое"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(localizeDefaultName(c.catalog, c.name, c.kind), QString::fromUtf16(c.want))
        << c.catalog.localeName().toStdString() << ": " << c.name.value_or(u"(absent)"_qs).toStdString();
}

TEST(DefaultNames, SharedCategoriesAnswerLikeTheIngredientCategory) {
  // Both sides are computed, so this holds whatever the English wording is; the keys below fix the
  // row itself.
  EXPECT_EQ(localizeDefaultName(kEn, QStringLiteral("Прочее"), u"writeoffCategory"),
            localizeDefaultName(kEn, QStringLiteral("Прочее"), u"ingredientCategory"));
  EXPECT_EQ(defaultNameKey(u"shipmentCategory", u"Хоз. товары"), QStringLiteral("seed851b9f6925"));
  EXPECT_EQ(defaultNameKey(u"writeoffCategory", u"Прочее"), QStringLiteral("seed03c31824cf"));
}
