// The stacked mode ("stack_original_v1"): several discounts per line and per
// check, spread over the fiscal positions in whole cents and frozen back into
// unit prices.

#include "services/pricing/fiscal_cents.h"
#include "services/pricing/line_fields.h"
#include "services/pricing/line_parts.h"
#include "services/pricing/pricing_engine.h"
#include "services/pricing/pricing_error.h"

#include "records/check.h"
#include "records/discount.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/product.h"
#include "utils/money.h"

#include <cmath>
#include <set>
#include <unordered_map>

namespace zelmora::pricing {

using namespace detail;
namespace s = zelmora::sales;

namespace {

const QString kStackMode = QStringLiteral("stack_original_v1");

bool isDelivery(const s::Product& line) { return line.realId == QStringLiteral("delivery"); }

void validateDiscounts(const s::DiscountList& list, bool onProduct, double lineQuantity) {
  std::set<QString> seen;
  for (const auto& d : list) {
    if (!d->id || seen.count(*d->id)) refuse(texts::duplicateDiscount);
    seen.insert(*d->id);
    const double amount = d->amount.toDouble();
    const QString& type = d->type;
    const bool known = type == u"percentage" || type == u"fix_price" || type == u"reduction" ||
                       type == u"check_percentage";
    const bool percent = type == u"percentage" || type == u"check_percentage";
    if (!std::isfinite(amount) || !known || (percent && amount > 100) ||
        (onProduct && (type == u"reduction" || type == u"check_percentage")))
      refuse(texts::badDiscountKind);
    if (onProduct && d->appliedQuantity.toDouble() != lineQuantity) refuse(texts::partialSelection);
  }
}

bool isPercentageOrCheckDiscount(const s::Discount& d) { return d.type == u"percentage" || d.isCheckDiscount(); }

}  // namespace

bool PricingEngine::usesStackedDiscounts(const s::Check& check) {
  return check.discountCalculationMode == kStackMode && !truthy(check.online) && !check.onlineOrderId &&
         !check.yandexEatsOrderId && !check.kioskApiKey;
}

std::vector<PricingEngine::DiscountPtr> PricingEngine::_stackedSelections(const s::Product& line,
                                                                          const s::Check& check) const {
  if (line.isGiftCertificate()) return {};
  if (check.appliedDiscount || (line.appliedDiscount && !truthy(line.appliedDiscount->automated)))
    refuse(texts::mixedModes);
  const double q = numOr(line.quantity, 0);
  if (!std::isfinite(q) || !(q > 0) || (!truthy(line.sellByParts) && !isWhole(q))) refuse(texts::stackedQuantity);
  validateDiscounts(items(check.appliedDiscounts), false, q);
  validateDiscounts(items(line.appliedDiscounts), true, q);

  const bool open = !check.closedDateTime && !anyGroupCommitted(check);
  std::vector<DiscountPtr> kept;
  std::set<QString> keptIds;
  const auto consider = [&](const DiscountPtr& d) {
    const bool reaches = d->type == u"check_percentage" || (!isDelivery(line) && isDiscountAssignedToProduct(line, d->id));
    if (!reaches) return;
    if (open && !meetsDiscountActivationThreshold(check, *d)) return;
    if (keptIds.count(*d->id)) return;
    keptIds.insert(*d->id);
    kept.push_back(d);
  };
  for (const auto& d : items(line.appliedDiscounts)) consider(d);
  for (const auto& d : items(check.appliedDiscounts)) consider(d);
  return kept;
}

double PricingEngine::_stackedComponentPrice(const LinePtr& linePtr, const s::Check& check, const OptionPtr& modifier,
                                             DiscountCents* totals, bool validateMaximum) const {
  const s::Product& line = *linePtr;
  const auto selections = _stackedSelections(line, check);
  const double unitQuantity = modifier ? numOr(modifier->appliedQuantity, 0) : 1;
  if (!std::isfinite(unitQuantity) || unitQuantity < 0 || !isWhole(unitQuantity))
    refuse(texts::stackedOptionQuantity);
  const double base =
      modifier ? getModifierOptionPriceWithoutDiscount(*modifier) : getProductPriceWithoutDiscount(line);
  if (!std::isfinite(base) || base < 0) refuse(texts::badBasePrice);
  if (modifier && (base == 0 || unitQuantity == 0)) return base;

  // Only the guest's personal discount, an automatic single discount and the
  // retail cap reach the component price through the single-discount rules.
  s::Check temp;
  temp.checkHumanName = check.checkHumanName;
  temp.checkTechnicalName = check.checkTechnicalName;
  temp.cloudPrefix = check.cloudPrefix;
  temp.appliedPersonalDiscount = check.appliedPersonalDiscount;
  temp.selectedPromocodeId = check.selectedPromocodeId;
  temp.appliedGiftCents = 0;
  LinePtr priced = linePtr;
  if (line.appliedDiscount) {
    for (const auto& d : selections)
      if (d->id == line.appliedDiscount->id) {
        priced = line.makeCopy();
        priced->appliedDiscount.reset();
        break;
      }
  }
  const double r = modifier ? getModifierOptionPriceWithDiscount(priced, modifier, &temp)
                            : getProductPriceWithDiscount(priced, temp);
  qint64 a = centsOf(r, texts::badBasePrice);
  const qint64 b = centsOf(base, texts::badBasePrice);
  const double lineQuantity = numOr(line.quantity, 0);

  for (const auto& d : selections) {
    if (d->type != u"fix_price") continue;
    if (modifier && !truthy(d->includeModifiers)) continue;
    const double amount = d->amount.toDouble();
    qint64 c = 0;
    if (amount >= 0) {
      if (selections.size() > 1 || numOr(check.appliedPersonalDiscount, 0) != 0 || priced->appliedDiscount ||
          amount * 100 > double(b))
        refuse(texts::fixPriceConflict);
      c = b - centsOf(amount, texts::fixPriceConflict);
    } else {
      c = -centsOf(std::fabs(amount), texts::badDiscountKind);
    }
    if (totals) totals->add(d, roundedOf(double(c) * lineQuantity * unitQuantity, texts::allocationFailed));
    a -= c;
  }
  if (a < 0) refuse(texts::negativeOrAboveMrp);
  const double price = double(a) / 100;
  if (!modifier && validateMaximum && price > applyProductMaximumRetailPrice(line, price))
    refuse(texts::negativeOrAboveMrp);
  return price;
}

void PricingEngine::_calculateStackedPrices(s::Check& check, bool forPrecheck) const {
  _coalesceFiscalParts(check);
  _expandPartialSelections(check);

  DiscountCents totals;
  std::vector<std::pair<DiscountPtr, double>> units;
  const auto enter = [&](const DiscountPtr& d) {
    totals.enter(d);
    for (const auto& u : units)
      if (u.first.get() == d.get()) return;
    units.emplace_back(d, 0.0);
  };
  for (const auto& d : items(check.appliedDiscounts)) enter(d);
  for (const auto& line : items(check.productsOrdered))
    for (const auto& d : items(line->appliedDiscounts)) enter(d);

  struct Priced {
    LinePtr line;
    std::vector<DiscountPtr> selections;
    double base = 0, price = 0;
    std::vector<std::tuple<OptionPtr, double, double>> options;  // option, base, price
    DiscountCents own;  // the line's own cents (guest bill only)
  };
  std::vector<Priced> priced;
  priced.reserve(items(check.productsOrdered).size());
  for (const auto& line : items(check.productsOrdered)) {
    Priced p;
    p.line = line;
    p.selections = _stackedSelections(*line, check);
    for (const auto& d : p.selections)
      for (auto& u : units)
        if (u.first.get() == d.get()) u.second += numOr(line->quantity, 0);
    DiscountCents* table = forPrecheck ? &p.own : &totals;
    p.price = _stackedComponentPrice(line, check, nullptr, table, false);
    p.base = getProductPriceWithoutDiscount(*line);
    for (const auto& group : items(line->modifiers))
      for (const auto& option : items(deref(group).options)) {
        const double price = _stackedComponentPrice(line, check, option, table, false);
        const auto org = organizationOptionPrice(*option);
        p.options.emplace_back(option, org ? *org : numOr(option->addPrice, 0), price);
      }
    if (forPrecheck)
      for (const auto& [d, cents] : p.own.entries()) totals.add(d, cents);
    priced.push_back(std::move(p));
  }
  for (const auto& p : priced) {
    p.line->price = s::Number(p.base);
    p.line->priceWithDiscounts = s::Number(p.price);
    for (const auto& [option, base, price] : p.options) {
      option->addPrice = s::Number(base);
      option->addPriceWithDiscounts = s::Number(price);
    }
  }
  for (const auto& [d, cents] : totals.entries()) d->appliedTotalCents = cents;
  for (const auto& [d, count] : units) d->appliedProductQuantity = quantityNumber(count);

  auto positions = buildFiscalLines(check);
  std::unordered_map<const s::Product*, const Priced*> byLine;
  for (const auto& p : priced) byLine[p.line.get()] = &p;
  std::vector<qint64> pending(positions.size(), 0);
  std::unordered_map<const s::Product*, DiscountCents> lineShares;

  for (const auto& [d, ignored] : totals.entries()) {
    if (!isPercentageOrCheckDiscount(*d)) continue;
    if (!meetsDiscountActivationThreshold(check, *d)) continue;
    const bool checkPercentage = d->type == u"check_percentage";
    std::vector<std::size_t> eligible;
    std::vector<qint64> weights;
    for (std::size_t i = 0; i < positions.size(); ++i) {
      const auto& pos = positions[i];
      const auto found = byLine.find(pos.product.get());
      if (found == byLine.end()) continue;
      const auto& sel = found->second->selections;
      if (std::find_if(sel.begin(), sel.end(), [&](const DiscountPtr& x) { return x.get() == d.get(); }) == sel.end())
        continue;
      if (isDelivery(*pos.product) && !checkPercentage) continue;
      if (pos.option && !checkPercentage && !truthy(d->includeModifiers)) continue;
      eligible.push_back(i);
      weights.push_back(pos.grossCents);
    }
    const double amount = d->amount.toDouble();
    qint64 cents = 0;
    if (d->type == u"percentage") {
      const auto gross = money::checkedSum(weights);
      if (!gross) refuse(texts::allocationFailed);
      cents = roundedOf(double(*gross) * std::fabs(amount) / 100, texts::allocationFailed);
    } else {
      cents = centsOf(std::fabs(_checkDiscountAmount(check, *d)), texts::allocationFailed);
    }
    const auto shares = allocateFiscalCents(cents, weights);
    const qint64 sign = amount < 0 ? -1 : 1;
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

  if (!forPrecheck) {
    _freezeFiscalLines(check, positions);
    return;
  }

  std::unordered_map<const s::Product*, qint64> lineDiscount;
  for (const auto& pos : positions) {
    const double unit = (double(pos.netCents) / 100) / pos.quantity;
    if (pos.option)
      pos.option->addPriceWithDiscounts = s::Number(unit);
    else
      pos.product->priceWithDiscounts = s::Number(unit);
    lineDiscount[pos.product.get()] += pos.grossCents - pos.netCents;
  }
  for (auto& p : priced) {
    auto& line = *p.line;
    DiscountCents lineCents = p.own;
    if (const auto it = lineShares.find(&line); it != lineShares.end())
      for (const auto& [d, cents] : it->second.entries()) lineCents.add(d, cents);
    const double q = numOr(line.quantity, 0);
    s::DiscountList list;
    const qint64 difference = lineDiscount[&line] - lineCents.sum();
    if (difference != 0) {
      s::Check names;
      names.checkHumanName = check.checkHumanName;
      names.checkTechnicalName = check.checkTechnicalName;
      names.cloudPrefix = check.cloudPrefix;
      names.appliedPersonalDiscount = check.appliedPersonalDiscount;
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
      auto copy = d->makeCopy();
      copy->appliedQuantity = quantityNumber(q);
      copy->appliedTotalCents = lineCents.at(d.get());
      list.push_back(copy);
    }
    line.appliedDiscounts = list;
    line.appliedDiscount.reset();
  }
}

void PricingEngine::_refreshStackedPrices(s::Check& check) const {
  auto copy = check.makeCopy();
  _calculateStackedPrices(*copy);
  check.productsOrdered = copy->productsOrdered;
  check.appliedDiscounts = copy->appliedDiscounts;
}

bool PricingEngine::_needsAllocatedDiscountPrices(const s::Check& check, const s::Product& line) {
  for (const auto& d : items(check.appliedDiscounts))
    if (isPercentageOrCheckDiscount(*d)) return true;
  for (const auto& d : items(line.appliedDiscounts))
    if (isPercentageOrCheckDiscount(*d)) return true;
  return false;
}

double PricingEngine::_stackedPriceIncludingCheckReductions(const LinePtr& linePtr, const s::Check& check,
                                                            const OptionPtr& modifier) const {
  const auto& lines = items(check.productsOrdered);
  const bool inCheck = std::any_of(lines.begin(), lines.end(), [&](const LinePtr& l) { return l.get() == linePtr.get(); });
  if (inCheck) {
    if (modifier && modifier->addPriceWithDiscounts) return numOr(modifier->addPriceWithDiscounts, 0);
    if (!modifier && linePtr->priceWithDiscounts) return numOr(linePtr->priceWithDiscounts, 0);
  }
  if (modifier && !(numOr(modifier->appliedQuantity, 0) > 0)) return getModifierOptionPriceWithoutDiscount(*modifier);

  auto copy = check.makeCopy();
  auto& copied = copy->productsOrdered;
  std::optional<std::size_t> place;
  for (std::size_t i = 0; i < lines.size() && !place; ++i)
    if (lines[i].get() == linePtr.get()) place = i;
  for (std::size_t i = 0; i < lines.size() && !place; ++i)
    if (lines[i]->uniqueIdInCheck == linePtr->uniqueIdInCheck) place = i;
  auto target = linePtr->makeCopy();
  if (place)
    copied[*place] = target;
  else {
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
    optionName = QStringLiteral("option:%1:%2").arg(at->first).arg(at->second);
    const auto& targetGroups = items(target->modifiers);
    for (std::size_t g = 0; g < targetGroups.size(); ++g) {
      const auto& options = items(deref(targetGroups[g]).options);
      for (std::size_t i = 0; i < options.size(); ++i) options[i]->name = QStringLiteral("option:%1:%2").arg(g).arg(i);
    }
  }

  _calculateStackedPrices(*copy);

  const QString id = QStringLiteral("quote:%1").arg(*place);
  const QString prefix = id + QStringLiteral(":");
  qint64 sum = 0;
  for (const auto& part : items(copy->productsOrdered)) {
    const QString partId = part->uniqueIdInCheck.value_or(QString());
    if (partId != id && !partId.startsWith(prefix)) continue;
    const double q = numOr(part->quantity, 0);
    if (!modifier) {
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
