/*
 * Checks the one-line description of a discount: its sign, wording, currency symbol and optional
 * minimum check total. For percentages and check discounts the sign is turned round for the
 * reader, so a positive amount is shown with a minus and a negative one, a surcharge, with a plus.
 * The type picks the wording, the catalog its language, and the currency code the symbol.
 */
#include <gtest/gtest.h>

#include "localizations.h"

#include "l10n/discount_description.h"
#include "records/discount.h"

using namespace zelmora::l10n;
using zelmora::sales::Discount;
using zelmora::sales::Number;

namespace {

Discount discount(const char* type, Number amount, std::optional<Number> minCheckTotal = std::nullopt) {
  Discount d;
  d.type = QString::fromLatin1(type);
  d.amount = amount;
  d.minCheckTotal = minCheckTotal;
  return d;
}
}  // namespace

TEST(DiscountDescription, Forms) {
  struct Case {
    Discount discount;
    const AppLocalizations& catalog;
    const char16_t* currency;
    const char16_t* want;
  };
  // "fix_price" with 150 is a price and has no sign, but with -20 it reads as a surcharge of +20.
  // A minimum of 0 adds no "from" part, nor does a percentage with a minimum of 500. An unknown
  // type such as "something" is worded as a check discount, and CHF, which has no symbol, is
  // printed as its code.
  const Case cases[] = {
      {discount("percentage", 10), kRu, u"RUB", u"\u221210%"},
      {discount("percentage", -5), kRu, u"RUB", u"+5%"},
      {discount("percentage", 0), kRu, u"RUB", u"0%"},
      {discount("percentage", 12.5), kRu, u"RUB", u"\u221212.5%"},
      {discount("percentage", 10.0, Number(500)), kRu, u"RUB", u"\u221210%"},
      {discount("fix_price", 150), kRu, u"RUB", u"Фикс. цена на товар 150 ₽"},
      {discount("fix_price", -20), kRu, u"RUB", u"Наценка на товар +20 ₽"},
      {discount("fix_price", -20), kEn, u"USD", u"Item surcharge +20 $"},
      {discount("check_percentage", 10), kRu, u"RUB", u"Скидка на чек \u221210 %"},
      {discount("reduction", -50), kRu, u"RUB", u"Наценка на чек +50 ₽"},
      {discount("reduction", -50, Number(1000.0)), kRu, u"RUB", u"Наценка на чек +50 ₽ · от 1000 ₽"},
      {discount("reduction", 50, Number(0)), kRu, u"RUB", u"Скидка на чек \u221250 ₽"},
      {discount("reduction", 50, Number(99.5)), kEn, u"GBP", u"Discount on check \u221250 £ · from 99.5 £"},
      {discount("reduction", 30), kRu, u"CHF", u"Скидка на чек \u221230 CHF"},
      {discount("something", 0), kRu, u"EUR", u"Скидка на чек 0 €"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(localizedDiscountDescription(c.discount, c.catalog, c.currency), QString::fromUtf16(c.want))
        << c.discount.type.toStdString() << " " << c.discount.amount.toString().toStdString();
}

// Currency codes are matched by case: "rub" has no symbol and comes back unchanged.
TEST(DiscountDescription, DefaultCurrencyIsRouble) {
  EXPECT_EQ(localizedDiscountDescription(discount("reduction", 5), kRu), QStringLiteral("Скидка на чек \u22125 ₽"));
  EXPECT_EQ(currencySymbol(u"AED"), QStringLiteral("د.إ"));
  EXPECT_EQ(currencySymbol(u"rub"), QStringLiteral("rub"));
}
