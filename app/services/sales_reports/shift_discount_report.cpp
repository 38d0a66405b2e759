// The report on discounts and surcharges of one shift. Every cent amount is
// an integer or undetermined (none); a sum with an undetermined term stays
// undetermined.

#include "services/sales_reports/shift_report_layouts.h"

#include "utils/money.h"
#include "utils/number_text.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace zelmora::sales_reports {

namespace {

using DiscountCents = std::optional<qint64>;

std::optional<double> discountNumber(const std::optional<sales::Number>& n) {
  if (!n) return std::nullopt;
  return n->toDouble();
}

// value × quantity × 100, half away from zero; none for an absent or infinite part.
DiscountCents discountCents(const std::optional<double>& value, const std::optional<double>& quantity = 1.0) {
  // Rounding happens once, on the full product, so a fractional quantity does not round twice:
  // 2.50 × 1.5 gives 375.
  if (!value || !quantity || !std::isfinite(*value) || !std::isfinite(*quantity)) return std::nullopt;
  return money::roundHalfAwayFromZero(*value * *quantity * 100);
}

// None spreads through each later sum, so a total never passes off a partial sum as complete.
DiscountCents addDiscountCents(const DiscountCents& a, const DiscountCents& b) {
  if (!a || !b) return std::nullopt;
  return *a + *b;
}

DiscountCents subtractDiscountCents(const DiscountCents& a, const DiscountCents& b) {
  if (!a || !b) return std::nullopt;
  return *a - *b;
}

// A line without a group number belongs to group 1. Numbers are compared as doubles, the form in
// which group numbers are read below.
double groupNumberOfLine(const sales::Product& line) {
  return line.fiscalGroupNumber ? line.fiscalGroupNumber->toDouble() : 1.0;
}

// Either an amount or a quantity is enough, because a return may be recorded in just one of them.
bool lineCarriesReturn(const sales::Product& line) {
  return discountNumber(line.fiscalReturnAmount).value_or(0) > 0 ||
         discountNumber(line.fiscalReturnQuantity).value_or(0) > 0;
}

// One printed row: a discount in one direction. The amount is held without sign, since the
// direction is in the flag, and the set counts a check once however many of its lines carry the
// discount.
struct DiscountGroup {
  QString name;
  QStringList rules;
  bool surcharge = false;
  DiscountCents amountCents = 0;
  QSet<QString> checks;
  // The (type, amount) pairs whose rule text was taken: the text is made once per pair.
  std::vector<std::pair<QString, double>> ruleSources;
};

struct DiscountReportState {
  std::vector<DiscountGroup> groups;  // in order of creation
  // Holds positions, not pointers, because the vector moves its elements as it grows.
  QHash<QString, std::size_t> groupOfKey;
  // Distinct checks over all discount groups. A check with two different discounts counts once in
  // each of their rows but once here, so the total may be less than the sum of the rows.
  QSet<QString> discountChecks;
  QSet<QString> surchargeChecks;
  bool undeterminedApplication = false;
  DiscountCents totalSales = 0;
  DiscountCents salesWithApplication = 0;
  QString currencyCode;

  // One application of `discount` in the check being read.
  void addApplication(const sales::Discount& discount, bool amountKnown, const QString& checkName,
                      bool& checkHasApplication) {
    // An applied total of exactly 0 leaves no trace: no group, no counted check, and the check is
    // not marked as having an application.
    if (discount.appliedTotalCents && *discount.appliedTotalCents == 0) return;
    DiscountCents amount;
    if (amountKnown && discount.appliedTotalCents) amount = *discount.appliedTotalCents;
    checkHasApplication = true;
    if (!amount) undeterminedApplication = true;
    // A known amount decides the direction by its sign, negative being a surcharge. Otherwise the
    // sign of the rule's own amount decides, so an application with an undetermined sum still
    // lands in a section.
    const bool surcharge = amount ? *amount < 0 : discount.amount.toDouble() < 0;
    // The direction is part of the key, so a discount applied both ways gets two groups. The name
    // stands in when there is no id.
    const QString key = discount.id.value_or(discount.name) + u'_' +
                        (surcharge ? QStringLiteral("surcharge") : QStringLiteral("discount"));
    auto it = groupOfKey.find(key);
    if (it == groupOfKey.end()) {
      it = groupOfKey.insert(key, groups.size());
      groups.push_back(DiscountGroup{discount.name, {}, surcharge, 0, {}});
    }
    // Taken only after the possible push_back above, which could otherwise leave the reference
    // dangling.
    DiscountGroup& group = groups[it.value()];
    const std::pair<QString, double> source{discount.type, discount.amount.toDouble()};
    if (std::find(group.ruleSources.begin(), group.ruleSources.end(), source) == group.ruleSources.end()) {
      group.ruleSources.push_back(source);
      const QString ruleText = shiftDiscountRuleText(discount, currencyCode);
      // Different sources may give the same text, and an unknown type gives an empty one; neither
      // adds to the list.
      if (!ruleText.isEmpty() && !group.rules.contains(ruleText)) group.rules.push_back(ruleText);
    }
    // One undetermined application makes the group's sum undetermined for good; the check is still
    // counted below.
    group.amountCents = amount ? addDiscountCents(group.amountCents, qint64(std::llabs(*amount))) : std::nullopt;
    group.checks.insert(checkName);
    (surcharge ? surchargeChecks : discountChecks).insert(checkName);
  }
};

QString discountPercentText(const DiscountCents& net, const DiscountCents& sales, bool undetermined) {
  if (!net || !sales || undetermined) return reportUndetermined;
  // Zero sales print a dash, which also keeps the division below from a zero divisor.
  if (*sales == 0) return QStringLiteral("—");
  // Scaled by 100 before dividing: net 1234 of sales 10000 gives 12.34, printed as "12,34%". More
  // surcharges than discounts give a negative percentage.
  const double percent = double(*net * 100) / double(*sales);
  return QString::number(percent, 'f', 2).replace(u'.', u',') + u'%';
}

}  // namespace

// The sign shows the effect on the price, so it is opposite to the stored amount: a "percentage"
// of 10 reads "-10%" and one of -5 reads "+5%". A type not handled here gives an empty text.
QString shiftDiscountRuleText(const sales::Discount& discount, const QString& currencyCode) {
  const double amount = discount.amount.toDouble();
  QString text = discount.amount.isInteger() ? numberText(std::llabs(discount.amount.toInt()))
                                             : numberText(std::fabs(amount));
  // Must run before the point becomes a comma, or the ".0" ending would no longer match.
  if (text.endsWith(QStringLiteral(".0"))) text.chop(2);
  text.replace(u'.', u',');
  const QString sign = amount < 0 ? QStringLiteral("+") : QStringLiteral("-");
  const QString symbol = shiftReportCurrencySymbol(currencyCode);
  if (discount.type == u"check_percentage") return sign + text + QStringLiteral("% на чек");
  if (discount.type == u"percentage") return sign + text + u'%';
  if (discount.type == u"reduction") return sign + text + u' ' + symbol + QStringLiteral(" на чек");
  // A positive amount is shown as the price itself, without a sign; a negative one is shown as an
  // addition per unit.
  if (discount.type == u"fix_price") {
    if (amount < 0) return u'+' + text + u' ' + symbol + QStringLiteral("/ед.");
    return QStringLiteral("цена ") + text + u' ' + symbol + QStringLiteral("/ед.");
  }
  return QString();
}

// Estimates how many units of a line were not returned, or none when that can't be told. A
// returned amount takes precedence and is divided by the unit price; the returned quantity is used
// only when the amount rounds to 0 cents.
std::optional<double> shiftDiscountRemainingQuantity(const sales::Product& line) {
  const double quantity = discountNumber(line.quantity).value_or(0);
  // The range 0 … quantity is empty for a negative quantity: nothing can be told.
  if (quantity < 0) return std::nullopt;
  const qint64 returned = discountCents(discountNumber(line.fiscalReturnAmount).value_or(0)).value_or(0);
  if (returned == 0) {
    const double remaining = quantity - discountNumber(line.fiscalReturnQuantity).value_or(0);
    return std::clamp(remaining, 0.0, quantity);
  }
  DiscountCents unit = discountCents(line.priceWithDiscounts ? discountNumber(line.priceWithDiscounts)
                                                     : discountNumber(line.price));
  for (const auto& modifier : line.modifiers) {
    if (!modifier) continue;
    for (const auto& option : modifier->options) {
      if (!option || !option->appliedQuantity || option->appliedQuantity->toDouble() == 0) continue;
      const DiscountCents optionCents = discountCents(option->addPriceWithDiscounts ? discountNumber(option->addPriceWithDiscounts)
                                                                            : discountNumber(option->addPrice));
      DiscountCents term;
      if (optionCents) term = money::roundHalfAwayFromZero(double(*optionCents) * option->appliedQuantity->toDouble());
      // One option with an unknown price makes the whole unit price unknown, and with it the
      // remaining quantity.
      unit = addDiscountCents(unit, term);
    }
  }
  // Rules out a zero or negative divisor below.
  if (!unit || *unit <= 0) return std::nullopt;
  // Quantity 3 at 1000 cents a unit with 1500 cents returned leaves 3 - 1.5 = 1.5. The clamp gives
  // 0 when the return exceeds the line.
  return std::clamp(quantity - double(returned) / double(*unit), 0.0, quantity);
}

// Works in three stages: each check is reduced to its counted groups and lines, its sales and
// applications go into the shared state, and the rows are printed once all checks are read. What
// can't be determined is carried along as none up to the printed text.
ShiftReportRows shiftDiscountReportRows(const CheckList& checks, const sales::Shift& shift,
                                        const ShiftReportContext& context) {
  DiscountReportState state;
  state.currencyCode = context.currencyCode;

  for (const auto& checkPtr : checks) {
    if (!checkPtr) continue;
    const sales::Check& check = *checkPtr;
    // A check without an organization never equals the shift's and is skipped.
    if (check.cloudPrefix != shift.cloudPrefix || check.organizationId != std::optional<QString>(shift.organizationId))
      continue;
    // Checks that are deleted, not yet closed or marked as corrections take no part.
    if (check.deleted.value_or(false) || !check.closedDateTime || check.correctionCheck.value_or(false)) continue;

    // Remaining quantities once per line.
    std::vector<std::optional<double>> remaining;
    // Runs parallel to the ordered lines by index, so a null line also takes a place, with 0
    // remaining.
    remaining.reserve(check.productsOrdered.size());
    for (const auto& line : check.productsOrdered)
      remaining.push_back(line ? shiftDiscountRemainingQuantity(*line) : std::optional<double>(0.0));

    // A check has few groups: small lists, no tree nodes per check.
    std::vector<double> countedGroups;
    // Groups with a partial return recorded on the group alone: nothing tells which lines it fell
    // on, so neither the check's sales nor these lines' discounts can be determined.
    std::vector<double> groupsWithoutLineDetail;
    auto holds = [](const std::vector<double>& list, double number) {
      return std::find(list.begin(), list.end(), number) != list.end();
    };
    bool allGroupsOfShift = true;
    bool anyGroupReturn = false;
    for (const auto& group : check.fiscalGroups) {
      if (!group) continue;
      const bool ofShift = groupOfShift(*group, shift);
      // Noted before groups of other shifts are skipped, as are their returns: both affect whether
      // check-level amounts are known.
      if (!ofShift) allGroupsOfShift = false;
      const double groupReturn = discountNumber(group->fiscalReturnAmount).value_or(0);
      if (groupReturn > 0) anyGroupReturn = true;
      if (!ofShift) continue;
      const double number = group->fiscalGroupNumber.toDouble();
      bool hasLines = false;
      bool allReturned = true;
      bool anyLineReturn = false;
      for (std::size_t i = 0; i < check.productsOrdered.size(); ++i) {
        const auto& line = check.productsOrdered[i];
        if (!line || groupNumberOfLine(*line) != number) continue;
        hasLines = true;
        // An unknown remainder counts as not returned, so uncertainty never drops a group.
        if (!(remaining[i] && *remaining[i] == 0)) allReturned = false;
        if (lineCarriesReturn(*line)) anyLineReturn = true;
      }
      // A group without lines is not taken as returned; its own amounts are tested next.
      if (hasLines && allReturned) continue;  // returned in full
      if (groupReturn > 0 && !anyLineReturn) {
        const double paid = discountNumber(group->paidTotal).value_or(0);
        // With no line detail, a return that covers the paid total removes the group: paid 500 and
        // return 500 drop it, while return 200 keeps it as undetermined.
        if (paid > 0 && groupReturn >= paid) continue;
        groupsWithoutLineDetail.push_back(number);
      }
      countedGroups.push_back(number);
    }
    if (countedGroups.empty()) continue;

    bool anyLineReturnOfCheck = false;
    for (const auto& line : check.productsOrdered)
      if (line && lineCarriesReturn(*line)) anyLineReturnOfCheck = true;
    // A check-level discount covers the whole check. After any return, or when another shift holds
    // part of the check, its recorded sum no longer describes this shift's share, so the amount is
    // treated as unknown.
    const bool checkAmountKnown = !anyGroupReturn && !anyLineReturnOfCheck && allGroupsOfShift;

    std::vector<std::size_t> countedLines;
    for (std::size_t i = 0; i < check.productsOrdered.size(); ++i) {
      const auto& line = check.productsOrdered[i];
      if (!line || !holds(countedGroups, groupNumberOfLine(*line))) continue;
      if (remaining[i] && *remaining[i] == 0) continue;
      countedLines.push_back(i);
    }

    DiscountCents checkSales;
    // Left as none when no line is counted or a group lacks line detail; the additions below then
    // keep it undetermined.
    if (!countedLines.empty() && groupsWithoutLineDetail.empty()) checkSales = 0;
    for (std::size_t i : countedLines) {
      const sales::Product& line = *check.productsOrdered[i];
      const std::optional<double>& rest = remaining[i];
      std::optional<double> lineTerm;
      // Uses the price before discounts, for the unreturned units only. Price 2.50 with 1.5 units
      // left gives 375 cents.
      if (rest && line.price) lineTerm = line.price->toDouble() * *rest;
      checkSales = addDiscountCents(checkSales, discountCents(lineTerm));
      for (const auto& modifier : line.modifiers) {
        if (!modifier) continue;
        for (const auto& option : modifier->options) {
          if (!option || !option->appliedQuantity || option->appliedQuantity->toDouble() == 0) continue;
          std::optional<double> optionTerm;
          if (rest && option->addPrice) {
            // The applied quantity is per unit of the line, so it scales with the remainder: price
            // 0.40, quantity 2 and 1.5 units left give 120 cents.
            optionTerm = option->addPrice->toDouble() * (*rest * option->appliedQuantity->toDouble());
          }
          checkSales = addDiscountCents(checkSales, discountCents(optionTerm));
        }
      }
    }
    // A single check with undetermined sales makes the total for the shift undetermined.
    state.totalSales = addDiscountCents(state.totalSales, checkSales);

    bool hasApplication = false;
    const QString& name = check.checkTechnicalName;
    if (check.appliedDiscounts) {
      for (const auto& discount : *check.appliedDiscounts)
        if (discount) state.addApplication(*discount, checkAmountKnown, name, hasApplication);
    }
    // A single discount flagged as automated is not counted from this field; the lines below
    // follow the same rule.
    if (check.appliedDiscount && !check.appliedDiscount->automated.value_or(false)) {
      state.addApplication(*check.appliedDiscount, checkAmountKnown, name, hasApplication);
    }
    for (std::size_t i : countedLines) {
      const sales::Product& line = *check.productsOrdered[i];
      // The exact comparison works because an untouched line gets its own quantity back from the
      // remainder calculation. A partly returned line keeps its discount in the report, but with
      // an unknown amount.
      const bool lineKnown = remaining[i] && line.quantity && *remaining[i] == line.quantity->toDouble() &&
                             !holds(groupsWithoutLineDetail, groupNumberOfLine(line));
      if (line.appliedDiscounts) {
        for (const auto& discount : *line.appliedDiscounts)
          if (discount) state.addApplication(*discount, lineKnown, name, hasApplication);
      }
      if (line.appliedDiscount && !line.appliedDiscount->automated.value_or(false)) {
        state.addApplication(*line.appliedDiscount, lineKnown, name, hasApplication);
      }
    }
    // Added once per check, however many applications it has; this sum is the base of the first
    // average below.
    if (hasApplication) state.salesWithApplication = addDiscountCents(state.salesWithApplication, checkSales);
  }

  DiscountCents surcharges = 0;
  DiscountCents discounts = 0;
  for (const DiscountGroup& group : state.groups) {
    if (group.surcharge) {
      surcharges = addDiscountCents(surcharges, group.amountCents);
    } else {
      discounts = addDiscountCents(discounts, group.amountCents);
    }
  }
  // Both sums are unsigned, so the difference is the net reduction: discounts 500 and surcharges
  // 800 give -300.
  const DiscountCents netDiscount = subtractDiscountCents(discounts, surcharges);

  ShiftReportRows rows;
  appendStandardShiftReportHeader(rows, QStringLiteral("Отчет по скидкам и надбавкам"), shift, context);
  rows.pair(QStringLiteral("Всего продаж (без скид.)"), shiftReportMoneyText(state.totalSales));
  rows.separator();
  rows.table(QStringLiteral("Тип"), QStringLiteral("Чеков"), QStringLiteral("Сумма"));
  rows.separator();
  // Surcharges come first because the subtotals build on each other: sales 100000 plus 800 give
  // 100800 after the first pass, and minus 500 give 100300 after the second.
  for (const bool surchargePass : {true, false}) {
    rows.text(surchargePass ? QStringLiteral("Надбавки:") : QStringLiteral("Скидки:"), reportAlignLeft);
    bool any = false;
    for (const DiscountGroup& group : state.groups) {
      if (group.surcharge != surchargePass) continue;
      any = true;
      QString text = (surchargePass ? QStringLiteral("+ ") : QStringLiteral("- ")) + group.name;
      if (!group.rules.isEmpty()) text += QStringLiteral(" (") + group.rules.join(QStringLiteral("; ")) + u')';
      rows.table(text, QString::number(group.checks.size()), shiftReportMoneyText(group.amountCents));
    }
    // An empty section still prints a line, so its heading never stands alone.
    if (!any) rows.text(QStringLiteral("Нет"), reportAlignLeft);
    rows.separator();
    if (surchargePass) {
      rows.pair(QStringLiteral("Итого (продажи с надб.):"), shiftReportMoneyText(addDiscountCents(state.totalSales, surcharges)));
    } else {
      rows.pair(QStringLiteral("Итого (продажи с надб./скид.):"),
                shiftReportMoneyText(subtractDiscountCents(addDiscountCents(state.totalSales, surcharges), discounts)));
    }
    rows.separator();
  }
  rows.table(QStringLiteral("Всего надбавок:"), QString::number(state.surchargeChecks.size()),
             shiftReportMoneyText(surcharges));
  rows.table(QStringLiteral("Всего скидок:"), QString::number(state.discountChecks.size()),
             shiftReportMoneyText(discounts));
  rows.separator();
  rows.pair(QStringLiteral("Средняя скидка по заказам со скидкой/надбавкой:"),
            discountPercentText(netDiscount, state.salesWithApplication, state.undeterminedApplication));
  // The base is the sales of all counted checks, including those without a discount. Undetermined
  // discounts still show as such, because the net is then none.
  rows.pair(QStringLiteral("Средняя скидка по всем заказам:"), discountPercentText(netDiscount, state.totalSales, false));
  rows.separator();
  appendShiftReportFooter(rows, context, reportAlignLeft);
  return rows;
}

}  // namespace zelmora::sales_reports
