/*
 * Turns one check line into the strings its row displays, from the name and quantity to the option
 * and discount rows. describeCheckLine gathers them, formatting money through lineAmountText and
 * discount sizes through discountAmountText. It reads the line and writes only into the
 * CheckLineTexts it returns.
 */
#include "screens/check_editor/check_line_texts.h"

#include "records/discount.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/product.h"
#include "utils/money.h"
#include "utils/number_text.h"

#include <cmath>

namespace zelmora::check_editor {

QString lineAmountText(double units) {
  // An infinite or NaN amount shows as 0.00 and never reaches the cent rounding.
  if (!std::isfinite(units)) return QStringLiteral("0.00");
  return QString::number(money::roundToCents(units), 'f', 2);
}

QString discountAmountText(const sales::Discount& discount, const QString& currencySymbol) {
  const double amount = discount.amount.toDouble();
  // Only fix_price is read as money; a discount of another type is shown as a percentage.
  const QString unit = discount.type == u"fix_price" ? u' ' + currencySymbol : QStringLiteral(" %");
  if (amount < 0) {
    // The amount keeps its stored kind: -5 shows 5, -5.0 shows 5.0.
    const QString size = discount.amount.isInteger() ? numberText(-discount.amount.toInt()) : numberText(-amount);
    return u'+' + size + unit;
  }
  return discount.amount.toString() + unit;
}

CheckLineTexts describeCheckLine(const sales::Product& line,
                                 const std::function<double(const std::shared_ptr<sales::ModifierOption>&)>& optionPrice,
                                 const std::optional<ConstructorLineFacts>& constructor, const QString& currencySymbol) {
  CheckLineTexts t;
  t.name = line.name;
  const double quantity = line.quantity ? line.quantity->toDouble() : 1.0;
  t.quantity = line.quantity ? line.quantity->toString() : QStringLiteral("1");
  if (constructor) {
    t.categoryRun = constructor->categoryName;
    if (constructor->parentName) {
      // A set count of 3 on a line of 6 gives the prefix "3 x " and a shown quantity of 2; a count
      // of 1 gives no prefix. Only the shown quantity is divided, the totals below still use all
      // 6.
      const double n = constructor->setCount.value_or(0);
      if (constructor->setCount && n > 1) t.setPrefix = sales::quantityNumber(n).toString() + QStringLiteral(" x ");
      t.parentRun = *constructor->parentName + QStringLiteral(" №") + line.constructorId.value_or(QString()) + u':';
      // The quantity per set; a stored count of 0 leaves the line's own quantity.
      if (constructor->setCount && n != 0) t.quantity = numberText(qint64(std::trunc(quantity / n)));
    }
  }
  // The discounted price wins over the list price, and a line with neither costs 0.
  const double unit = line.priceWithDiscounts ? line.priceWithDiscounts->toDouble()
                                              : (line.price ? line.price->toDouble() : 0.0);
  t.price = lineAmountText(unit);
  t.total = lineAmountText(unit * quantity);
  for (const auto& group : line.modifiers) {
    if (!group) continue;
    for (const auto& option : group->options) {
      if (!option || !option->isChosen()) continue;
      const double price = optionPrice ? optionPrice(option) : 0.0;
      const double applied = option->appliedQuantity->toDouble();
      // An option priced 20 and applied twice on a line of 3 shows a price of 20.00 and a total of
      // 120.00.
      t.options.push_back({option->name.toUpper(), option->appliedQuantity->toString(), lineAmountText(price),
                           lineAmountText(price * applied * quantity)});
    }
  }
  // The list and the single discount pass the same filter, so an entry with no applied quantity
  // gets no row.
  auto addDiscount = [&](const std::shared_ptr<sales::Discount>& d) {
    if (!d || d->appliedQuantity.toDouble() <= 0) return;
    t.discounts.push_back({d->name.toUpper(), QString(), discountAmountText(*d, currencySymbol), QString()});
  };
  if (line.appliedDiscounts)
    for (const auto& d : *line.appliedDiscounts) addDiscount(d);
  addDiscount(line.appliedDiscount);
  if (line.productComments && !line.productComments->isEmpty()) t.comment = line.productComments->toUpper();
  return t;
}

}  // namespace zelmora::check_editor
