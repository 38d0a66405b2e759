// The stacked mode ("stack_original_v1"): several discounts per line and per
// check, spread over the fiscal positions in whole cents and frozen back into
// unit prices.

#include "services/pricing/fiscal_cents.h"
#include "services/pricing/line_fields.h"
#include "services/pricing/line_parts.h"
#include "services/pricing/pricing_engine.h"
#include "services/pricing/pricing_error.h"
#include "services/pricing/pricing_memo.h"

#include "records/check.h"
#include "records/discount.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/product.h"
#include "utils/money.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <unordered_map>

namespace zelmora::pricing {

using namespace detail;
namespace s = zelmora::sales;

namespace {

const QString kStackMode = QStringLiteral("stack_original_v1");

// Delivery is a line like the others, told by its realId alone. In this mode, only discounts of
// type check_percentage are meant to reach it.
bool isDelivery(const s::Product& line) { return line.realId == QStringLiteral("delivery"); }

// Checks one list as a whole and refuses at the first bad entry. On a line's own list the types
// reduction and check_percentage are refused as well, and each selection must cover the full line:
// on a line of 3, an appliedQuantity of 2 is refused.
void validateDiscounts(const s::DiscountList& list, bool onProduct, double lineQuantity) {
  // Lists are short: the ids seen are kept in a small list, not a set.
  QVarLengthArray<const QString*, 8> seen;
  for (const auto& d : list) {
    // A missing id is refused like a repeated one, because stackedSelections later dereferences
    // the id of each discount it keeps.
    if (!d->id) refuse(texts::duplicateDiscount);
    for (const QString* id : seen)
      if (*id == *d->id) refuse(texts::duplicateDiscount);
    // The pointer goes into the discount's own id, which holds because the list is not changed
    // during the loop.
    seen.push_back(&*d->id);
    const double amount = d->amount.toDouble();
    const QString& type = d->type;
    const bool known = isText(type, u"percentage") || isText(type, u"fix_price") || isText(type, u"reduction") ||
                       isText(type, u"check_percentage");
    const bool percent = isText(type, u"percentage") || isText(type, u"check_percentage");
    // There is an upper bound for percentages but no lower one: -10 passes and acts as a
    // surcharge, whose sign calculateStackedPrices puts back after the split.
    if (!std::isfinite(amount) || !known || (percent && amount > 100) ||
        (onProduct && (isText(type, u"reduction") || isText(type, u"check_percentage"))))
      refuse(texts::badDiscountKind);
    // The comparison is exact, so calculateStackedPrices runs _expandPartialSelections before it
    // asks for any selections.
    if (onProduct && d->appliedQuantity.toDouble() != lineQuantity) refuse(texts::partialSelection);
  }
}

// Separates the discounts whose cents are spread over the positions from fixed prices, which
// stackedComponentPrice already takes off the unit price.
bool isPercentageOrCheckDiscount(const s::Discount& d) { return isText(d.type, u"percentage") || d.isCheckDiscount(); }

}  // namespace

// The mode name alone is not enough: an online check, or one with an online order id, a Yandex
// Eats order id or a kiosk key, stays out of the stacked mode.
bool PricingEngine::usesStackedDiscounts(const s::Check& check) {
  return check.discountCalculationMode == kStackMode && !truthy(check.online) && !check.onlineOrderId &&
         !check.yandexEatsOrderId && !check.kioskApiKey;
}

std::vector<PricingEngine::DiscountPtr> PricingEngine::_stackedSelections(const s::Product& line,
                                                                          const s::Check& check) const {
  // With no pass nothing is carried over, so the check's list is validated and its state worked
  // out again on each call.
  return stackedSelections(line, check, nullptr);
}

// Gives the discounts that count for this line, without repeats: the line's own first, then the
// check's, each in list order. Invalid input is refused rather than dropped, while a discount that
// does not reach the line or misses its threshold is left out quietly.
std::vector<PricingEngine::DiscountPtr> PricingEngine::stackedSelections(const s::Product& line, const s::Check& check,
                                                                         StackedPass* pass) const {
  // A gift certificate leaves before any validation, so it neither refuses a bad list nor marks
  // the check's list as valid for the pass.
  if (line.isGiftCertificate()) return {};
  // A single discount on the check cannot be combined with this mode. One on the line can, as long
  // as it is automated; stackedComponentPrice then works it into the component price.
  if (check.appliedDiscount || (line.appliedDiscount && !truthy(line.appliedDiscount->automated)))
    refuse(texts::mixedModes);
  const double q = numOr(line.quantity, 0);
  // Quotes and guest bill prices divide by the quantity, so zero, negative and non-finite values
  // are refused. A fraction such as 0.5 needs a line sold by parts.
  if (!std::isfinite(q) || !(q > 0) || (!truthy(line.sellByParts) && !isWhole(q))) refuse(texts::stackedQuantity);
  // The check's own list does not depend on the line: once valid, valid for every line.
  if (!pass || !pass->checkListValid) {
    validateDiscounts(items(check.appliedDiscounts), false, q);
    if (pass) pass->checkListValid = true;
  }
  validateDiscounts(items(line.appliedDiscounts), true, q);

  // Thresholds are tested here only while the check is open. Once it is closed or a payment group
  // is committed, a selection stays even if the check has dropped below its threshold.
  bool open = false;
  if (pass && pass->open) {
    open = *pass->open;
  } else {
    open = !check.closedDateTime && !anyGroupCommitted(check);
    if (pass) pass->open = open;
  }
  std::vector<DiscountPtr> kept;
  kept.reserve(items(line.appliedDiscounts).size() + items(check.appliedDiscounts).size());
  const auto consider = [&](const DiscountPtr& d) {
    // A check percentage reaches every line that gets this far, delivery included. The other types
    // skip delivery and must be assigned to the product.
    const bool reaches =
        isText(d->type, u"check_percentage") || (!isDelivery(line) && isDiscountAssignedToProduct(line, d->id));
    if (!reaches) return;
    if (open && !meetsThreshold(check, *d, pass)) return;
    // The same id may stand on both the line and the check. The first one kept wins, which is the
    // line's own, since its list is considered first.
    for (const auto& k : kept)
      if (*k->id == *d->id) return;
    kept.push_back(d);
  };
  for (const auto& d : items(line.appliedDiscounts)) consider(d);
  for (const auto& d : items(check.appliedDiscounts)) consider(d);
  return kept;
}

double PricingEngine::_stackedComponentPrice(const LinePtr& linePtr, const s::Check& check, const OptionPtr& modifier,
                                             DiscountCents* totals, bool validateMaximum) const {
  return stackedComponentPrice(linePtr, check, modifier, totals, validateMaximum,
                               _stackedSelections(*linePtr, check), nullptr);
}

namespace {

// The bare check whose single-discount rules give a component price: only the
// guest's personal discount, an automatic single discount and the retail cap
// reach it.
// `temp` is a new check.
void fillComponentCheck(s::Check& temp, const s::Check& check) {
  temp.checkHumanName = check.checkHumanName;
  temp.checkTechnicalName = check.checkTechnicalName;
  temp.cloudPrefix = check.cloudPrefix;
  temp.appliedPersonalDiscount = check.appliedPersonalDiscount;
  temp.selectedPromocodeId = check.selectedPromocodeId;
  temp.appliedGiftCents = 0;
}

}  // namespace

// Gives the price of one unit of the line, or of one option when a modifier is passed, after the
// single-discount rules and the fixed prices. Percentages, reductions and check percentages are
// not in it; calculateStackedPrices spreads those later. When totals is given, the cents of each
// fixed price are added there for the whole line quantity.
double PricingEngine::stackedComponentPrice(const LinePtr& linePtr, const s::Check& check, const OptionPtr& modifier,
                                            DiscountCents* totals, bool validateMaximum,
                                            const std::vector<DiscountPtr>& selections, StackedPass* pass) const {
  const s::Product& line = *linePtr;
  // For an option this is how many of it go with one unit of the line, so it multiplies with the
  // line quantity. It must be whole and not negative; zero means the option is not taken.
  const double unitQuantity = modifier ? numOr(modifier->appliedQuantity, 0) : 1;
  if (!std::isfinite(unitQuantity) || unitQuantity < 0 || !isWhole(unitQuantity))
    refuse(texts::stackedOptionQuantity);
  const double base =
      modifier ? getModifierOptionPriceWithoutDiscount(*modifier) : getProductPriceWithoutDiscount(line);
  if (!std::isfinite(base) || base < 0) refuse(texts::badBasePrice);
  // A free or untaken option leaves before the fixed prices. Otherwise a fixed price of 50 with
  // includeModifiers would be refused on an option costing 0, because 5000 cents exceed its base.
  if (modifier && (base == 0 || unitQuantity == 0)) return base;

  // An automatic discount that is also selected is not counted twice.
  bool strip = false;
  if (line.appliedDiscount)
    for (const auto& d : selections)
      if (d->id == line.appliedDiscount->id) {
        strip = true;
        break;
      }
  double r = 0;
  const s::Product* pricedLine = &line;
  std::shared_ptr<s::Product> stripped;
  if (strip) {
    // The pass remembers one stripped line at a time. That is enough because
    // calculateStackedPrices prices a line and then all its options before it moves on.
    if (pass && pass->strippedOf == &line) {
      stripped = pass->stripped;
    } else {
      // The discount is taken off a copy, so the check's own line still has it when its records
      // are written and listed.
      stripped = line.makeRepricingCopy();
      stripped->appliedDiscount.reset();
      if (pass) {
        pass->strippedOf = &line;
        pass->stripped = stripped;
      }
    }
    pricedLine = stripped.get();
  }
  if (pass) {
    // The bare check and its two answers serve every line of the pass, so the fields that
    // fillComponentCheck reads must stay the same until the pass ends.
    if (!pass->componentCheck) {
      fillComponentCheck(pass->componentCheck.emplace(), check);
      pass->componentFrozen = hasFrozenFiscalSnapshot(*pass->componentCheck);
      pass->componentCommitted = hasCommittedPayment(*pass->componentCheck);
    }
    // The single-discount steps of getProductPriceWithDiscount and
    // getModifierOptionPriceWithDiscount on the bare check, with its guard
    // answers and the line's winning source worked out once.
    const s::Check& temp = *pass->componentCheck;
    const s::Product& priced = *pricedLine;
    // A frozen check is not repriced: the stored discounted price is used, then the plain price,
    // then 0.
    if (pass->componentFrozen) {
      r = modifier ? numOr(modifier->addPriceWithDiscounts, numOr(modifier->addPrice, 0))
                   : (priced.priceWithDiscounts ? priced.priceWithDiscounts->toDouble() : numOr(priced.price, 0));
    } else if (!modifier && priced.isGiftCertificate()) {
      r = pass->componentCommitted
              ? (priced.priceWithDiscounts ? priced.priceWithDiscounts->toDouble() : numOr(priced.price, 0))
              : getProductPriceWithoutDiscount(priced);
    } else if (!modifier && priced.realId == QStringLiteral("delivery") && priced.price) {
      // Delivery with a price of its own takes it as it stands, with no single discount applied.
      r = priced.price->toDouble();
    } else {
      // Keyed by the check's own line, which outlives the pass (a stripped copy may not).
      if (pass->sourceLine != &line) {
        pass->source = _getWinningDiscountSource(priced, temp);
        pass->sourceLine = &line;
      }
      r = modifier ? singleDiscountOptionPrice(priced, *modifier, temp, pass->source)
                   : singleDiscountLinePrice(priced, temp, pass->source);
    }
  } else {
    // The way for a call without a pass. The branch above repeats the steps of these two
    // functions, so a change to their rules has to be made there too, or the two ways give
    // different prices.
    s::Check temp{};
    fillComponentCheck(temp, check);
    const LinePtr priced = stripped ? stripped : linePtr;
    r = modifier ? getModifierOptionPriceWithDiscount(priced, modifier, &temp)
                 : getProductPriceWithDiscount(priced, temp);
  }
  // From here on the sums are whole cents: one value is the price after the single discount, the
  // other the undiscounted base that a fixed price is measured against.
  qint64 a = centsOf(r, texts::badBasePrice);
  const qint64 b = centsOf(base, texts::badBasePrice);
  const double lineQuantity = numOr(line.quantity, 0);

  for (const auto& d : selections) {
    if (!isText(d->type, u"fix_price")) continue;
    if (modifier && !truthy(d->includeModifiers)) continue;
    const double amount = d->amount.toDouble();
    qint64 c = 0;
    // A fixed price of zero or more is the new unit price, and its discount is what lies between
    // it and the base: base 500 and amount 350 give 50000 - 35000 = 15000 cents off. A negative
    // amount is a surcharge instead: -20 gives -2000, and the price rises by 20.
    if (amount >= 0) {
      // A set price has to stand alone: no other selection, no personal discount, no single
      // discount on the line, and not above the base. The line looked at is the stripped one, so
      // an automatic discount that is itself the selected one does not conflict.
      if (selections.size() > 1 || numOr(check.appliedPersonalDiscount, 0) != 0 || pricedLine->appliedDiscount ||
          amount * 100 > double(b))
        refuse(texts::fixPriceConflict);
      c = b - centsOf(amount, texts::fixPriceConflict);
    } else {
      c = -centsOf(std::fabs(amount), texts::badDiscountKind);
    }
    // The table holds cents for the whole line, not for one unit: 15000 cents off an option taken
    // 3 times on a line of 2 adds 90000.
    if (totals) totals->add(d, roundedOf(double(c) * lineQuantity * unitQuantity, texts::allocationFailed));
    a -= c;
  }
  // Tested after all fixed prices, so a surcharge later in the list can still bring the price back
  // to zero or above.
  if (a < 0) refuse(texts::negativeOrAboveMrp);
  const double price = double(a) / 100;
  // Refuses when the retail cap would lower the price. It applies to the line alone, not to
  // options, and calculateStackedPrices asks for it to be skipped.
  if (!modifier && validateMaximum && price > applyProductMaximumRetailPrice(line, price))
    refuse(texts::negativeOrAboveMrp);
  return price;
}

void PricingEngine::_calculateStackedPrices(s::Check& check, bool forPrecheck) const {
  calculateStackedPrices(check, forPrecheck, false);
}

// Reprices the check in place. Component prices are worked out for all lines first and written,
// then fiscal positions are built from the check and the percentages and check discounts are
// spread over them. The result is either frozen into the lines or, for a guest bill, written as
// unit prices with a discount list per line. A refusal can come after the first writes, so the
// caller must work on a copy or be able to put the records back.
void PricingEngine::calculateStackedPrices(s::Check& check, bool forPrecheck, bool ownRecords,
                                            std::vector<FiscalLine>* frozen) const {
  // Merging and expanding come before any discount is entered in totals, because records are
  // looked up there by pointer and have to be the final ones.
  _coalesceFiscalParts(check);
  _expandPartialSelections(check);

  DiscountCents totals;
  std::vector<double> units;  // by the place of the record in totals
  // Every discount is entered up front, even one that reaches no line. This fixes the places
  // shared by units, spreads and reached, and makes sure each record gets its total and quantity
  // written.
  for (const auto& d : items(check.appliedDiscounts)) totals.enter(d);
  for (const auto& line : items(check.productsOrdered))
    for (const auto& d : items(line->appliedDiscounts)) totals.enter(d);
  units.assign(totals.entries().size(), 0.0);

  struct Priced {
    LinePtr line;
    std::vector<DiscountPtr> selections;
    double base = 0, price = 0;
    std::size_t optionsFrom = 0, optionsTo = 0;  // the line's places in optionPrices
    DiscountCents own;  // the line's own cents (guest bill only)
  };
  // Thresholds, selections and component prices all see the check as the calculation found it.
  StackedPass before;
  std::vector<Priced> priced;
  priced.reserve(items(check.productsOrdered).size());
  std::vector<std::tuple<OptionPtr, double, double>> optionPrices;  // option, base, price; line after line
  for (const auto& line : items(check.productsOrdered)) {
    Priced p;
    p.line = line;
    p.selections = stackedSelections(*line, check, &before);
    for (const auto& d : p.selections)
      if (const auto at = totals.indexOf(d.get())) units[*at] += numOr(line->quantity, 0);
    // The guest bill lists cents per line, so they go to the line's own table first and are added
    // to the totals afterwards. Otherwise they go straight to the totals.
    DiscountCents* table = forPrecheck ? &p.own : &totals;
    p.price = stackedComponentPrice(line, check, nullptr, table, false, p.selections, &before);
    p.base = getProductPriceWithoutDiscount(*line);
    p.optionsFrom = optionPrices.size();
    for (const auto& group : items(line->modifiers))
      for (const auto& option : items(deref(group).options)) {
        const double price = stackedComponentPrice(line, check, option, table, false, p.selections, &before);
        // The organization's own price for the option, when there is one, replaces addPrice as the
        // base written back.
        const auto org = organizationOptionPrice(*option);
        optionPrices.emplace_back(option, org ? *org : numOr(option->addPrice, 0), price);
      }
    // The line's options are the places from optionsFrom up to, but not including, optionsTo; a
    // line without options has both equal.
    p.optionsTo = optionPrices.size();
    if (forPrecheck)
      for (const auto& [d, cents] : p.own.entries()) totals.add(d, cents);
    priced.push_back(std::move(p));
  }
  // Nothing is written until every line has been priced. Writing inside the loop above would let a
  // later line see prices already changed by an earlier one.
  for (const auto& p : priced) {
    p.line->price = s::Number(p.base);
    p.line->priceWithDiscounts = s::Number(p.price);
    for (std::size_t k = p.optionsFrom; k < p.optionsTo; ++k) {
      const auto& [option, base, price] = optionPrices[k];
      option->addPrice = s::Number(base);
      option->addPriceWithDiscounts = s::Number(price);
    }
  }
  // At this point the totals hold only the cents of fixed prices. Records of the spread kinds are
  // given their cents further down, once they are split.
  for (const auto& [d, cents] : totals.entries()) d->appliedTotalCents = cents;
  // The quantity is summed over all lines the discount was selected for: lines of 2 and 3 give 5.
  for (std::size_t i = 0; i < units.size() && i < totals.entries().size(); ++i)
    totals.entries()[i].first->appliedProductQuantity = quantityNumber(units[i]);

  auto positions = buildFiscalLines(check);
  // Positions follow the lines in order: the priced line of each position, by a cursor.
  std::vector<const Priced*> pricedOf(positions.size(), nullptr);
  // The cursor stays on a line after a match, since the line and its options each have a position.
  // Positions past the last match keep a null pointer and take no share of any discount.
  for (std::size_t i = 0, k = 0; i < positions.size(); ++i) {
    while (k < priced.size() && priced[k].line.get() != positions[i].product.get()) ++k;
    if (k == priced.size()) break;
    pricedOf[i] = &priced[k];
  }
  // What each entered record spreads over the positions: nothing (a fixed
  // price), a percentage or reduction, or a check percentage.
  enum class Spread : char { none, lines, wholeCheck };
  std::vector<Spread> spreads;
  spreads.reserve(totals.entries().size());
  for (const auto& [d, cents] : totals.entries())
    spreads.push_back(!isPercentageOrCheckDiscount(*d)     ? Spread::none
                      : isText(d->type, u"check_percentage") ? Spread::wholeCheck
                                                        : Spread::lines);
  // The positions each percentage or check discount reaches, in position order.
  std::vector<std::vector<std::size_t>> reached(totals.entries().size());
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if (!pricedOf[i]) continue;
    const auto& pos = positions[i];
    const bool delivery = isDelivery(*pos.product);
    for (const auto& d : pricedOf[i]->selections) {
      const auto at = totals.indexOf(d.get());
      if (!at || spreads[*at] == Spread::none) continue;
      const bool checkPercentage = spreads[*at] == Spread::wholeCheck;
      if (delivery && !checkPercentage) continue;
      // An option shares in a percentage or reduction only if the discount includes modifiers,
      // while a check percentage takes it in either way.
      if (pos.option && !checkPercentage && !truthy(d->includeModifiers)) continue;
      reached[*at].push_back(i);
    }
  }
  // Cents to take off are collected here and the net sums stay untouched until all discounts are
  // split. Percentages therefore do not compound: two of 10 percent on a gross of 10000 take 1000
  // each, 2000 together, not 1900.
  std::vector<qint64> pending(positions.size(), 0);
  std::unordered_map<const s::Product*, DiscountCents> lineShares;

  // The written prices change no base price, but thresholds are read afresh after them.
  StackedPass after;
  std::vector<qint64> weights;
  for (std::size_t entry = 0; entry < totals.entries().size(); ++entry) {
    const auto& d = totals.entries()[entry].first;
    if (spreads[entry] == Spread::none) continue;
    // A discount that no longer meets its threshold is skipped and keeps the total written above.
    if (!meetsThreshold(check, *d, &after)) continue;
    const auto& eligible = reached[entry];
    weights.clear();
    for (const std::size_t i : eligible) weights.push_back(positions[i].grossCents);
    const double amount = d->amount.toDouble();
    qint64 cents = 0;
    if (isText(d->type, u"percentage")) {
      // The percentage is rounded once, on the summed gross, and then split. Three positions of
      // 333 cents at 10 percent give 99.9, so 100 cents; rounding each alone would give 33 + 33 +
      // 33 = 99.
      const auto gross = money::checkedSum(weights);
      if (!gross) refuse(texts::allocationFailed);
      cents = roundedOf(double(*gross) * std::fabs(amount) / 100, texts::allocationFailed);
    } else {
      // Reductions and check percentages get their sum from the whole check, not from the
      // positions reached. The sign is dropped here because the split works on a sum that is not
      // negative.
      cents = centsOf(std::fabs(checkDiscountAmount(check, *d, &after)), texts::allocationFailed);
    }
    const auto shares = allocateFiscalCents(cents, weights);
    // A negative amount turns the shares into a surcharge: pending goes below zero and the
    // subtraction at the end raises the net.
    const qint64 sign = amount < 0 ? -1 : 1;
    // Shares come in the order of the weights, which were filled in the order of eligible, so the
    // same index ties a share to its position.
    for (std::size_t k = 0; k < eligible.size(); ++k) {
      pending[eligible[k]] += sign * shares[k];
      if (forPrecheck) lineShares[positions[eligible[k]].product.get()].add(d, sign * shares[k]);
    }
    d->appliedTotalCents = cents * sign;
  }
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const auto next = money::checkedAdd(positions[i].netCents, -pending[i]);
    if (!next) refuse(texts::allocationFailed);
    positions[i].netCents = *next;
  }

  // All that follows is for the guest bill alone. In the normal case the positions become the
  // check's lines here, and the work is done.
  if (!forPrecheck) {
    // The check is this calculation's to change.
    freezeFiscalLines(check, positions, true, ownRecords, frozen);
    return;
  }

  std::unordered_map<const s::Product*, qint64> lineDiscount;
  for (const auto& pos : positions) {
    // The guest bill shows an unrounded unit price: a net of 1000 cents over a quantity of 3 gives
    // 3.333..., which multiplies back to the line's sum.
    const double unit = (double(pos.netCents) / 100) / pos.quantity;
    if (pos.option)
      pos.option->addPriceWithDiscounts = s::Number(unit);
    else
      pos.product->priceWithDiscounts = s::Number(unit);
    // Options are added under their line, so this is everything taken off the line together with
    // its options.
    lineDiscount[pos.product.get()] += pos.grossCents - pos.netCents;
  }
  for (auto& p : priced) {
    auto& line = *p.line;
    DiscountCents lineCents = p.own;
    if (const auto it = lineShares.find(&line); it != lineShares.end())
      for (const auto& [d, cents] : it->second.entries()) lineCents.add(d, cents);
    const double q = numOr(line.quantity, 0);
    s::DiscountList list;
    // What the selected discounts do not explain came from the single-discount rules. With 2000
    // cents off the line and 1500 from selections, the remaining 500 get an entry of their own if
    // the source is the personal discount or the line's single discount.
    const qint64 difference = lineDiscount[&line] - lineCents.sum();
    if (difference != 0) {
      s::Check names;
      names.checkHumanName = check.checkHumanName;
      names.checkTechnicalName = check.checkTechnicalName;
      names.cloudPrefix = check.cloudPrefix;
      names.appliedPersonalDiscount = check.appliedPersonalDiscount;
      // The source has to be found while the line still has its single discount, which is cleared
      // at the end of this loop.
      const auto source = _getWinningDiscountSource(line, names);
      DiscountPtr entry;
      if (source == DiscountSource::personal) {
        entry = std::make_shared<s::Discount>();
        entry->name = QStringLiteral("Персональная скидка");
        entry->type = QStringLiteral("percentage");
        entry->amount = check.appliedPersonalDiscount ? *check.appliedPersonalDiscount : s::Number(qint64(0));
        entry->appliedQuantity = quantityNumber(q);
        entry->includeModifiers = true;
      } else if (source == DiscountSource::product && line.appliedDiscount) {
        entry = line.appliedDiscount->makeCopy();
      }
      if (entry) {
        entry->appliedTotalCents = difference;
        list.push_back(entry);
      }
    }
    for (const auto& d : p.selections) {
      // The original record holds totals for the whole check and may be shared by several lines.
      // Each line gets a copy with its own quantity and cents.
      auto copy = d->makeCopy();
      copy->appliedQuantity = quantityNumber(q);
      copy->appliedTotalCents = lineCents.at(d.get());
      list.push_back(copy);
    }
    // The list now holds every discount that reaches the line, those of the check included. The
    // single discount is cleared because its cents are already in the list and would otherwise be
    // told twice.
    line.appliedDiscounts = std::move(list);
    line.appliedDiscount.reset();
  }
}

// Reprices the check and leaves it in one of three states: its own records when the values come
// out the same, the new records when they differ, or its own records again when the calculation
// throws.
void PricingEngine::_refreshStackedPrices(s::Check& check) const {
  // The payment screen asks again and again of a check it has not changed:
  // one that already holds what a refresh would write keeps its records.
  if (refreshWritesWhatItHolds(check)) return;
  // The calculation changes only the check's lines and selections, so it runs
  // on the check itself with copies of those in place of its own, which are
  // put back on a refusal. The merge of fiscal parts copies the lines it
  // merges anyway: the parts are merged from the check's own records, and
  // only the records the merge left as they were are copied after it.
  struct PutBack {
    s::Check& check;
    s::ProductList lines;
    std::optional<s::DiscountList> selections;
    bool armed = true;
    // This also covers exceptions other than a refusal. The saved lists hold the original record
    // pointers, which is why the calculation must not touch the records themselves.
    ~PutBack() {
      if (!armed) return;
      check.productsOrdered = std::move(lines);
      check.appliedDiscounts = std::move(selections);
    }
  } putBack{check, check.productsOrdered, check.appliedDiscounts};
  // The calculation writes totals and quantities into the discount records, so the check's list is
  // replaced by copies before it starts.
  if (check.appliedDiscounts) check.appliedDiscounts = s::copyDiscounts(*check.appliedDiscounts);
  _coalesceFiscalParts(check);
  // Comparing with the saved lines tells which records are still the check's own. Those are
  // replaced by copies, and the records the merge made are left alone.
  copyLinesTheMergeKept(check.productsOrdered, putBack.lines);
  calculateStackedPrices(check, false, true);

  // Written as it was, the check keeps its own records, and the written ones
  // are kept aside to tell the next time.
  if (check.appliedDiscount ||
      !writesWhatItHeld(check.productsOrdered, check.appliedDiscounts, putBack.lines, putBack.selections)) {
    // The new records stay in the check, so the guard must be off before it leaves the scope, or
    // it would bring the old ones back.
    putBack.armed = false;
    return;
  }
  // After the swap the check has its original records again and the guard holds the written ones.
  // It is switched off before those are moved out, as it would otherwise put the written or
  // emptied lists into the check.
  std::swap(check.productsOrdered, putBack.lines);
  std::swap(check.appliedDiscounts, putBack.selections);
  putBack.armed = false;
  rememberWrittenAsHeld(check, std::move(putBack.lines), std::move(putBack.selections));
}

void PricingEngine::rememberWrittenAsHeld(const s::Check& check, s::ProductList written,
                                          std::optional<s::DiscountList> writtenSelections) const {
  // The held records themselves must not be listed twice: a reckoning of such
  // a check shapes copies only, and may give other values.
  std::vector<const void*> records;
  // Returning here leaves any earlier memo in place. It does no harm to keep it, because it is
  // compared by value before it is used.
  if (!listRecords(check, records) || !holdsNoRecordTwice(records)) return;
  auto memo = std::make_shared<RefreshMemo>(refreshFacts(check));
  memo->records = std::move(records);
  memo->hasSelections = check.appliedDiscounts.has_value();
  memo->written = std::move(written);
  for (const auto& line : memo->written) ownEverythingItReads(*line);
  if (writtenSelections) memo->writtenSelections = std::move(*writtenSelections);
  // The engine keeps one memo, so refreshing another check with the same outcome replaces it.
  _refreshed = std::move(memo);
}

// Collects what the calculation reads from the check besides its lines and selections. If the
// calculation comes to depend on a further field, it must be added here and compared in
// refreshWritesWhatItHolds, or a refresh will be skipped when it is needed.
RefreshMemo PricingEngine::refreshFacts(const s::Check& check) const {
  RefreshMemo facts;
  facts.checkHumanName = check.checkHumanName;
  facts.checkTechnicalName = check.checkTechnicalName;
  facts.cloudPrefix = check.cloudPrefix;
  facts.appliedPersonalDiscount = check.appliedPersonalDiscount;
  facts.selectedPromocodeId = check.selectedPromocodeId;
  facts.closed = check.closedDateTime.has_value();
  facts.groupCommitted = anyGroupCommitted(check);
  // stackedComponentPrice asks the bare check, not the real one, whether a payment is committed,
  // so that answer is remembered separately.
  s::Check bare;
  fillComponentCheck(bare, check);
  facts.bareCheckCommitted = hasCommittedPayment(bare);
  return facts;
}

// Answers true only if a new calculation would write the values already there. Anything unclear
// answers false, which costs no more than one extra calculation.
bool PricingEngine::refreshWritesWhatItHolds(const s::Check& check) const {
  const RefreshMemo* memo = _refreshed.get();
  if (!memo || check.appliedDiscount) return false;
  const auto& lines = check.productsOrdered;
  const auto& selections = items(check.appliedDiscounts);
  // Equal sizes are settled first, since the loops below use the same index on both sides.
  if (lines.size() != memo->written.size() || check.appliedDiscounts.has_value() != memo->hasSelections ||
      selections.size() != memo->writtenSelections.size())
    return false;
  if (check.checkHumanName != memo->checkHumanName || check.checkTechnicalName != memo->checkTechnicalName ||
      check.cloudPrefix != memo->cloudPrefix || check.selectedPromocodeId != memo->selectedPromocodeId ||
      check.closedDateTime.has_value() != memo->closed ||
      !exactNumber(check.appliedPersonalDiscount, memo->appliedPersonalDiscount))
    return false;
  for (std::size_t i = 0; i < selections.size(); ++i)
    if (!exactDiscount(selections[i].get(), memo->writtenSelections[i].get())) return false;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (!lines[i] || !exactLine(*lines[i], *memo->written[i])) return false;
  // The records it held then, or others, none listed twice.
  std::vector<const void*> records;
  if (!listRecords(check, records)) return false;
  // The remembered records were tested for repeats when the memo was made, so only a different set
  // needs the test again.
  if (records != memo->records && !holdsNoRecordTwice(records)) return false;
  // The payment answers come last because they need a bare check to be built. They can change
  // while every line stays the same.
  const RefreshMemo facts = refreshFacts(check);
  return facts.groupCommitted == memo->groupCommitted && facts.bareCheckCommitted == memo->bareCheckCommitted;
}

// Tells whether the price depends on a split over positions. A fixed price alone gives false, and
// it is not asked whether a percentage found on the check really reaches this line.
bool PricingEngine::_needsAllocatedDiscountPrices(const s::Check& check, const s::Product& line) {
  for (const auto& d : items(check.appliedDiscounts))
    if (isPercentageOrCheckDiscount(*d)) return true;
  for (const auto& d : items(line.appliedDiscounts))
    if (isPercentageOrCheckDiscount(*d)) return true;
  return false;
}

// Takes the cheapest answer there is: the price stored on the check's own line or option, then the
// base of an untaken option, then the shared quote, and last a calculation for this one request.
double PricingEngine::_stackedPriceIncludingCheckReductions(const LinePtr& linePtr, const s::Check& check,
                                                            const OptionPtr& modifier) const {
  const auto& lines = items(check.productsOrdered);
  // The line is found by identity. An edited copy of a check's line counts as outside the check,
  // so its stored prices are not trusted and it is quoted afresh.
  const auto found = std::find_if(lines.begin(), lines.end(), [&](const LinePtr& l) { return l.get() == linePtr.get(); });
  const bool inCheck = found != lines.end();
  if (inCheck) {
    if (modifier && modifier->addPriceWithDiscounts) return numOr(modifier->addPriceWithDiscounts, 0);
    if (!modifier && linePtr->priceWithDiscounts) return numOr(linePtr->priceWithDiscounts, 0);
  }
  // The quotes divide by the option's quantity, so an option with none leaves here.
  if (modifier && !(numOr(modifier->appliedQuantity, 0) > 0)) return getModifierOptionPriceWithoutDiscount(*modifier);
  if (inCheck && _quotes)
    if (const auto remembered = rememberedQuote(linePtr, check, modifier, std::size_t(found - lines.begin())))
      return *remembered;
  return quoteIncludingCheckReductions(linePtr, check, modifier);
}

namespace {

// The group and index of the requested option on the given line: by
// identity, else the first with the same name, quantity and added price.
std::pair<std::size_t, std::size_t> optionPlace(const s::Product& line, const s::ModifierOption& modifier) {
  const auto& groups = items(line.modifiers);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const auto& options = items(deref(groups[g]).options);
    for (std::size_t i = 0; i < options.size(); ++i)
      if (options[i].get() == &modifier) return {g, i};
  }
  // The second search starts only after the first has gone through all groups, so an equal option
  // that stands earlier cannot win over the very one requested.
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const auto& options = items(deref(groups[g]).options);
    for (std::size_t i = 0; i < options.size(); ++i)
      if (options[i]->name == modifier.name && options[i]->appliedQuantity == modifier.appliedQuantity &&
          options[i]->addPrice == modifier.addPrice)
        return {g, i};
  }
  refuse(texts::optionMissing);
}

// quoteOptionPlace reads this form back, so both must change together: group 1, index 2 gives
// "option:1:2".
QString quoteOptionName(std::size_t group, std::size_t index) {
  return QString(u"option:" + QString::number(group) + u':' + QString::number(index));
}

// The line place a part of a quote copy belongs to: "quote:" + place, alone or followed by ":".
std::optional<std::size_t> quotePlace(const QString& id) {
  static const QString prefix = QStringLiteral("quote:");
  if (!id.startsWith(prefix)) return std::nullopt;
  std::size_t place = 0;
  qsizetype at = prefix.size();
  if (at == id.size()) return std::nullopt;
  for (; at < id.size() && id[at] != u':'; ++at) {
    // isDigit also accepts digits of other scripts, which the subtraction below would turn into
    // wrong numbers; the second test shuts them out.
    if (!id[at].isDigit() || id[at].unicode() > '9') return std::nullopt;
    place = place * 10 + std::size_t(id[at].unicode() - '0');
  }
  return place;
}

// Parses "option:<group>:<index>".
std::optional<std::pair<std::size_t, std::size_t>> quoteOptionPlace(const QString& name) {
  static const QString prefix = QStringLiteral("option:");
  if (!name.startsWith(prefix)) return std::nullopt;
  // Exactly two numbers apart by one colon.
  const auto rest = QStringView(name).mid(prefix.size());
  const auto colon = rest.indexOf(u':');
  // One colon exactly: "option:1:2" is read as group 1, index 2, while "option:1" and
  // "option:1:2:3" are not taken as places.
  if (colon < 0 || rest.indexOf(u':', colon + 1) >= 0) return std::nullopt;
  bool okGroup = false, okIndex = false;
  const auto g = rest.left(colon).toULongLong(&okGroup), i = rest.mid(colon + 1).toULongLong(&okIndex);
  if (!okGroup || !okIndex) return std::nullopt;
  return std::make_pair(std::size_t(g), std::size_t(i));
}

// Marks a sum that could not be rounded or added up. It is kept as a value so that only the quote
// needing that sum is refused, not those of the whole check.
constexpr qint64 kUnroundable = std::numeric_limits<qint64>::min();

// Failure sticks: once the sum is marked, later values are ignored. A true sum that happens to
// equal the mark counts as failed too.
void addRounded(qint64& into, double value) {
  if (into == kUnroundable) return;
  const auto r = money::roundHalfAwayFromZero(value);
  const auto sum = r ? money::checkedAdd(into, *r) : std::nullopt;
  into = sum && *sum != kUnroundable ? *sum : kUnroundable;
}

}  // namespace

// One calculation of a copy of the check answers the quote of every line and
// option, as each would be computed alone: every line is named by its place
// and every option by its group and index, and only the names differ from the
// copy each quote would price. Names matter to the calculation only where it
// merges options of one kind, so a check holding such options is quoted line
// by line.
std::optional<double> PricingEngine::rememberedQuote(const LinePtr& linePtr, const s::Check& check,
                                                     const OptionPtr& modifier, std::size_t place) const {
  const auto& lines = items(check.productsOrdered);
  std::pair<std::size_t, std::size_t> at{0, 0};
  // The option is looked up before any calculation, so a request for one the line does not have is
  // refused at once.
  if (modifier) at = optionPlace(*linePtr, *modifier);

  // Remembered quotes are recognised by addresses: the check, its line records in order and the
  // data of its discount list. A value changed inside the same records does not renew them, so the
  // check must stay unchanged while _quotes is in use.
  const void* selectionList = check.appliedDiscounts ? static_cast<const void*>(check.appliedDiscounts->data()) : nullptr;
  CheckQuotes* quotes = nullptr;
  for (auto& [owner, remembered] : _quotes->checks)
    if (owner == &check) quotes = &remembered;
  const auto sameLines = [&](const CheckQuotes& q) {
    if (q.lines.size() != lines.size() || q.checkDiscounts != selectionList) return false;
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (q.lines[i] != lines[i].get()) return false;
    return true;
  };
  if (!quotes || !sameLines(*quotes)) {
    if (!quotes) {
      _quotes->checks.emplace_back(&check, CheckQuotes{});
      quotes = &_quotes->checks.back().second;
    }
    *quotes = CheckQuotes{};
    for (const auto& line : lines) quotes->lines.push_back(line.get());
    quotes->checkDiscounts = selectionList;
    // When this is false the function returns nothing, and the caller quotes the line on its own.
    quotes->usable = std::none_of(lines.begin(), lines.end(), [](const LinePtr& l) { return hasOptionsSplitByCents(*l); });
    if (quotes->usable) {
      quotes->lineCents.assign(lines.size(), 0);
      quotes->optionCents.resize(lines.size());
      auto copy = check.makeCopy();
      auto& copied = copy->productsOrdered;
      for (std::size_t i = 0; i < copied.size(); ++i) {
        copied[i]->uniqueIdInCheck = QString(u"quote:" + QString::number(i));
        const auto& groups = items(copied[i]->modifiers);
        quotes->optionCents[i].resize(groups.size());
        for (std::size_t g = 0; g < groups.size(); ++g) {
          const auto& options = items(deref(groups[g]).options);
          quotes->optionCents[i][g].assign(options.size(), 0);
          for (std::size_t k = 0; k < options.size(); ++k) options[k]->name = quoteOptionName(g, k);
        }
      }
      try {
        calculateStackedPrices(*copy, false, true);
        for (const auto& part : items(copy->productsOrdered)) {
          const auto owner = quotePlace(part->uniqueIdInCheck.value_or(QString()));
          if (!owner || *owner >= lines.size()) continue;
          const double q = numOr(part->quantity, 0);
          // The parts of a line are summed in cents: 2 at 3.33 and 1 at 3.34 give 666 + 334 =
          // 1000.
          addRounded(quotes->lineCents[*owner], numOr(part->priceWithDiscounts, 0) * 100 * q);
          for (const auto& group : items(part->modifiers))
            for (const auto& option : items(deref(group).options)) {
              const auto named = quoteOptionPlace(option->name);
              auto& byGroup = quotes->optionCents[*owner];
              if (!named || named->first >= byGroup.size() || named->second >= byGroup[named->first].size()) continue;
              addRounded(byGroup[named->first][named->second],
                         numOr(option->addPriceWithDiscounts, 0) * 100 * numOr(option->appliedQuantity, 0) * q);
            }
        }
      } catch (const PricingError&) {
        // A pricing refusal is an answer like any other: it is remembered and thrown again for
        // each later quote of this check, without a new calculation.
        quotes->failure = std::current_exception();
      } catch (...) {
        *quotes = CheckQuotes{};  // asked again, it is worked out again
        throw;
      }
    }
  }
  if (!quotes->usable) return std::nullopt;
  if (quotes->failure) std::rethrow_exception(quotes->failure);
  qint64 sum = quotes->lineCents[place];
  if (modifier) {
    const auto& byGroup = quotes->optionCents[place];
    sum = at.first < byGroup.size() && at.second < byGroup[at.first].size() ? byGroup[at.first][at.second] : 0;
  }
  if (sum == kUnroundable) refuse(texts::allocationFailed);
  // The whole sum is divided back to one unit, so the quote may fall between cents: 1000 cents
  // over 3 give 3.333... For an option it is divided by the option's quantity as well.
  double price = (double(sum) / 100) / numOr(linePtr->quantity, 0);
  if (modifier) price /= numOr(modifier->appliedQuantity, 0);
  return price;
}

// Prices one line or option by calculating a copy of the whole check with the given line in it.
// The line need not belong to the check, so an edited or new line can be quoted, and its effect on
// thresholds and on the split is included.
double PricingEngine::quoteIncludingCheckReductions(const LinePtr& linePtr, const s::Check& check,
                                                    const OptionPtr& modifier) const {
  const auto& lines = items(check.productsOrdered);
  auto copy = check.makeCopy();
  auto& copied = copy->productsOrdered;
  std::optional<std::size_t> place;
  // The line to replace is sought by identity through the whole check, and only then by its id in
  // the check. If neither is found, the line is added at the end.
  for (std::size_t i = 0; i < lines.size() && !place; ++i)
    if (lines[i].get() == linePtr.get()) place = i;
  for (std::size_t i = 0; i < lines.size() && !place; ++i)
    if (lines[i]->uniqueIdInCheck == linePtr->uniqueIdInCheck) place = i;
  // The copy is made from the given line, not from the check's version of it, so changes not yet
  // in the check are priced.
  auto target = linePtr->makeCopy();
  if (place)
    copied[*place] = target;
  else {
    // The size is read before the line is added, which makes it the index of the new line.
    place = copied.size();
    copied.push_back(target);
  }
  for (std::size_t i = 0; i < copied.size(); ++i) copied[i]->uniqueIdInCheck = QStringLiteral("quote:%1").arg(i);

  QString optionName;
  if (modifier) {
    // Find the requested option on the given line, then name the target's options by place.
    std::optional<std::pair<std::size_t, std::size_t>> at;
    const auto& groups = items(linePtr->modifiers);
    for (std::size_t g = 0; g < groups.size() && !at; ++g) {
      const auto& options = items(deref(groups[g]).options);
      for (std::size_t i = 0; i < options.size() && !at; ++i)
        if (options[i].get() == modifier.get()) at = std::make_pair(g, i);
    }
    for (std::size_t g = 0; g < groups.size() && !at; ++g) {
      const auto& options = items(deref(groups[g]).options);
      for (std::size_t i = 0; i < options.size() && !at; ++i)
        if (options[i]->name == modifier->name && options[i]->appliedQuantity == modifier->appliedQuantity &&
            options[i]->addPrice == modifier->addPrice)
          at = std::make_pair(g, i);
    }
    if (!at) refuse(texts::optionMissing);
    // The names are given by place, so the requested option can still be found after the
    // calculation even if two options of the line share a name.
    optionName = QStringLiteral("option:%1:%2").arg(at->first).arg(at->second);
    const auto& targetGroups = items(target->modifiers);
    for (std::size_t g = 0; g < targetGroups.size(); ++g) {
      const auto& options = items(deref(targetGroups[g]).options);
      for (std::size_t i = 0; i < options.size(); ++i) options[i]->name = QStringLiteral("option:%1:%2").arg(g).arg(i);
    }
  }

  calculateStackedPrices(*copy, false, true);

  const QString id = QStringLiteral("quote:%1").arg(*place);
  const QString prefix = id + QStringLiteral(":");
  qint64 sum = 0;
  for (const auto& part : items(copy->productsOrdered)) {
    const QString partId = part->uniqueIdInCheck.value_or(QString());
    // The colon in the prefix matters: without it, the parts of "quote:10" would be counted for
    // "quote:1".
    if (partId != id && !partId.startsWith(prefix)) continue;
    const double q = numOr(part->quantity, 0);
    if (!modifier) {
      // Unlike addRounded, a part that cannot be rounded refuses at once, as this calculation
      // serves a single quote.
      sum += roundedOf(numOr(part->priceWithDiscounts, 0) * 100 * q, texts::allocationFailed);
      continue;
    }
    for (const auto& group : items(part->modifiers))
      for (const auto& option : items(deref(group).options))
        if (option->name == optionName)
          sum += roundedOf(numOr(option->addPriceWithDiscounts, 0) * 100 * numOr(option->appliedQuantity, 0) * q,
                           texts::allocationFailed);
  }
  double price = (double(sum) / 100) / numOr(linePtr->quantity, 0);
  if (modifier) price /= numOr(modifier->appliedQuantity, 0);
  return price;
}

}  // namespace zelmora::pricing
