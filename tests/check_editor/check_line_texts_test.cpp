/*
 * Pins the texts that describeCheckLine produces for one line of a check: the main row, the rows
 * for options and discounts, the constructor heading and the comment. No widget or application
 * state takes part. Each test builds a product by hand and passes in what the function cannot know
 * from it: a price function for options, the facts about a constructor set, and the currency
 * symbol.
 */
#include "screens/check_editor/check_line_texts.h"

#include "l10n/discount_description.h"
#include "records/discount.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/product.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zelmora;
using namespace zelmora::check_editor;
using sales::Number;

namespace {

// Arguments left out stay unset on the product instead of becoming 0, so the cases can tell a
// missing value from a zero one.
std::shared_ptr<sales::Product> textLine(std::optional<Number> quantity, std::optional<double> price,
                                         std::optional<double> discounted = std::nullopt) {
  auto p = std::make_shared<sales::Product>();
  p->name = QStringLiteral("Борщ");
  if (quantity) p->setQuantity(*quantity);
  if (price) p->price = Number(*price);
  if (discounted) p->priceWithDiscounts = Number(*discounted);
  return p;
}

// The applied quantity may be unset as well as 0; neither may produce a row.
std::shared_ptr<sales::ModifierOption> textOption(const char* name, std::optional<Number> applied, double price) {
  auto o = std::make_shared<sales::ModifierOption>();
  o->name = QString::fromUtf8(name);
  o->appliedQuantity = applied;
  o->addPrice = Number(price);
  return o;
}

std::shared_ptr<sales::Discount> textDiscount(const char* name, const char* type, double amount, double applied = 1) {
  auto d = std::make_shared<sales::Discount>();
  d->name = QString::fromUtf8(name);
  d->type = QString::fromLatin1(type);
  // Whole amounts are stored as integers and others as doubles, in line with the expected texts
  // "10 %" and "7.5 %". For -12.5 the cast gives -12, which differs, so the fraction is kept.
  d->amount = amount == double(qint64(amount)) ? Number(qint64(amount)) : Number(amount);
  d->appliedQuantity = Number(applied);
  return d;
}

// The option's own price stands in for the engine's discounted one.
double ownPrice(const std::shared_ptr<sales::ModifierOption>& o) { return o->addPrice ? o->addPrice->toDouble() : 0; }

}  // namespace

// The unit price is the discounted price if there is one, else the plain price, else 0, and the
// total is that price times the quantity.
TEST(CheckLineTexts, MainRow) {
  struct Case {
    const char* what;
    std::shared_ptr<sales::Product> line;
    const char* quantity;
    const char* price;
    const char* total;
  };
  // With both prices given, 2 × 90 = 180.00 and not 200.00. The price 0.125 is exact in binary and
  // therefore a true tie: away from zero gives 0.13, where rounding to even would give 0.12.
  const Case cases[] = {
      {"discounted price wins", textLine(Number(2), 100, 90), "2", "90.00", "180.00"},
      {"without discounted price", textLine(Number(2), 100), "2", "100.00", "200.00"},
      {"empty quantity counts as 1", textLine(std::nullopt, 100), "1", "100.00", "100.00"},
      {"fractional quantity as it prints", textLine(Number(1.5), 10.1), "1.5", "10.10", "15.15"},
      {"half a cent goes away from zero", textLine(Number(1), 0.125), "1", "0.13", "0.13"},
      {"no price at all", textLine(Number(2), std::nullopt), "2", "0.00", "0.00"},
  };
  for (const auto& c : cases) {
    const auto t = describeCheckLine(*c.line, ownPrice, std::nullopt, QStringLiteral("₽"));
    EXPECT_EQ(t.name, QStringLiteral("Борщ")) << c.what;
    EXPECT_EQ(t.quantity, QString::fromUtf8(c.quantity)) << c.what;
    EXPECT_EQ(t.price, QString::fromUtf8(c.price)) << c.what;
    EXPECT_EQ(t.total, QString::fromUtf8(c.total)) << c.what;
    EXPECT_FALSE(t.isConstructor()) << c.what;
  }
}

TEST(CheckLineTexts, OptionRowsInGroupOrderOnlyWhenApplied) {
  // Three pieces of the line and two of the first option make every factor count: 10 × 2 × 3 = 60,
  // while forgetting one would show 20 or 30.
  auto line = textLine(Number(3), 100);
  auto sauces = std::make_shared<sales::Modifier>();
  // An applied quantity of 0 and an unset one both leave the option out.
  sauces->options = {textOption("сырный", Number(2), 10), textOption("кетчуп", Number(0), 15),
                     textOption("чесночный", std::nullopt, 15)};
  auto extras = std::make_shared<sales::Modifier>();
  // A free option still gets its row, since being applied decides and not the price.
  extras->options = {textOption("лёд", Number(1), 0)};
  line->modifiers = {sauces, extras};
  const auto t = describeCheckLine(*line, ownPrice, std::nullopt, QStringLiteral("₽"));
  ASSERT_EQ(t.options.size(), 2u);
  EXPECT_EQ(t.options[0].name, QStringLiteral("СЫРНЫЙ"));
  EXPECT_EQ(t.options[0].quantity, QStringLiteral("2"));
  EXPECT_EQ(t.options[0].price, QStringLiteral("10.00"));
  EXPECT_EQ(t.options[0].total, QStringLiteral("60.00")) << "price × applied quantity × line quantity";
  EXPECT_EQ(t.options[1].name, QStringLiteral("ЛЁД"));
  EXPECT_EQ(t.options[1].total, QStringLiteral("0.00"));
}

// The sign is turned round for display: a positive amount lowers the price and is shown bare,
// while a negative one is a surcharge and is shown with a plus, so -5 reads "+5 %".
TEST(CheckLineTexts, DiscountRows) {
  struct Case {
    const char* what;
    std::shared_ptr<sales::Discount> discount;
    const char* currency;
    const char* amount;  // null: no row
  };
  // The currency matters only for fix_price rows. A code without a symbol, such as CHF, is shown
  // as the code itself.
  const Case cases[] = {
      {"percentage", textDiscount("Счастливый час", "percentage", 10), "RUB", "10 %"},
      {"fixed price in roubles", textDiscount("Обед", "fix_price", 50), "RUB", "50 ₽"},
      {"fixed price in tenge", textDiscount("Обед", "fix_price", 50), "KZT", "50 ₸"},
      {"a code outside the table", textDiscount("Обед", "fix_price", 50), "CHF", "50 CHF"},
      {"percentage surcharge", textDiscount("Ночь", "percentage", -5), "RUB", "+5 %"},
      {"fixed surcharge", textDiscount("Доставка", "fix_price", -12.5), "EUR", "+12.5 €"},
      {"fractional percentage", textDiscount("Скидка", "percentage", 7.5), "RUB", "7.5 %"},
      {"not applied", textDiscount("Скидка", "percentage", 10, 0), "RUB", nullptr},
  };
  for (const auto& c : cases) {
    auto line = textLine(Number(1), 100);
    line->appliedDiscount = c.discount;
    const auto t = describeCheckLine(*line, ownPrice, std::nullopt, l10n::currencySymbol(QString::fromLatin1(c.currency)));
    if (!c.amount) {
      EXPECT_TRUE(t.discounts.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(t.discounts.size(), 1u) << c.what;
    EXPECT_EQ(t.discounts[0].name, c.discount->name.toUpper()) << c.what;
    EXPECT_EQ(t.discounts[0].price, QString::fromUtf8(c.amount)) << c.what;
    // The amount stands in the price column, and the other two columns stay empty.
    EXPECT_TRUE(t.discounts[0].quantity.isEmpty() && t.discounts[0].total.isEmpty()) << c.what;
  }
}

// Rows from the list keep their order, without the one whose applied quantity is 0, and the line's
// single discount follows them. Neither source replaces the other.
TEST(CheckLineTexts, StackedDiscountsComeBeforeTheSingleOne) {
  auto line = textLine(Number(1), 100);
  line->appliedDiscounts = sales::DiscountList{textDiscount("первая", "percentage", 5),
                                               textDiscount("пропущенная", "percentage", 5, 0),
                                               textDiscount("вторая", "fix_price", 20)};
  line->appliedDiscount = textDiscount("единичная", "percentage", 3);
  const auto t = describeCheckLine(*line, ownPrice, std::nullopt, QStringLiteral("₽"));
  ASSERT_EQ(t.discounts.size(), 3u);
  EXPECT_EQ(t.discounts[0].name, QStringLiteral("ПЕРВАЯ"));
  EXPECT_EQ(t.discounts[1].name, QStringLiteral("ВТОРАЯ"));
  EXPECT_EQ(t.discounts[2].name, QStringLiteral("ЕДИНИЧНАЯ"));
}

// A line of a constructor shows the quantity per set, with the number of sets in front: 6 pieces
// in 3 sets read "3 x " and 2.
TEST(CheckLineTexts, ConstructorLines) {
  struct Case {
    const char* what;
    Number quantity;
    std::optional<QString> parent;
    std::optional<double> setCount;
    const char* prefix;
    const char* parentRun;
    const char* shownQuantity;
  };
  // The quantity per set is cut to a whole number, so 2.5 in one set shows 2. Without a count, or
  // with 0, there is nothing to divide by and the full 6 stays. Without a parent the count of 3 is
  // ignored too, so the line again shows 6.
  const Case cases[] = {
      {"three sets", Number(6), QStringLiteral("Пицца"), 3.0, "3 x ", "Пицца №c7:", "2"},
      {"one set: no prefix, truncated", Number(2.5), QStringLiteral("Пицца"), 1.0, "", "Пицца №c7:", "2"},
      {"no entry in the check", Number(6), QStringLiteral("Пицца"), std::nullopt, "", "Пицца №c7:", "6"},
      {"a stored count of 0 keeps the quantity", Number(6), QStringLiteral("Пицца"), 0.0, "", "Пицца №c7:", "6"},
      {"no parent: no runs before the category", Number(6), std::nullopt, 3.0, "", "", "6"},
  };
  for (const auto& c : cases) {
    auto line = textLine(c.quantity, 100);
    // The constructor id reaches the text as the number after the parent's name.
    line->constructorId = QStringLiteral("c7");
    const ConstructorLineFacts facts{QStringLiteral("Основа"), c.parent, c.setCount};
    const auto t = describeCheckLine(*line, ownPrice, facts, QStringLiteral("₽"));
    EXPECT_TRUE(t.isConstructor()) << c.what;
    EXPECT_EQ(t.setPrefix, QString::fromUtf8(c.prefix)) << c.what;
    EXPECT_EQ(t.parentRun, QString::fromUtf8(c.parentRun)) << c.what;
    EXPECT_EQ(t.categoryRun, QStringLiteral("Основа")) << c.what;
    EXPECT_EQ(t.name, QStringLiteral("Борщ")) << c.what;
    EXPECT_EQ(t.quantity, QString::fromUtf8(c.shownQuantity)) << c.what;
  }
}

// A comment that is not set gives an empty text; one that is set comes out in capitals, like the
// names of options and discounts.
TEST(CheckLineTexts, CommentInCapitals) {
  auto line = textLine(Number(1), 100);
  EXPECT_TRUE(describeCheckLine(*line, ownPrice, std::nullopt, QStringLiteral("₽")).comment.isEmpty());
  line->productComments = QStringLiteral("");
  EXPECT_TRUE(describeCheckLine(*line, ownPrice, std::nullopt, QStringLiteral("₽")).comment.isEmpty());
  line->productComments = QStringLiteral("без лука");
  EXPECT_EQ(describeCheckLine(*line, ownPrice, std::nullopt, QStringLiteral("₽")).comment, QStringLiteral("БЕЗ ЛУКА"));
}
