/*
 * Plans a move of line quantities between two checks: prepareCheckTransfer vets the pair and the
 * selection, cuts each chosen line with sliceLine, shares the check discounts, then prices both
 * results before handing them back. The discounts come after the cutting because their shares are
 * weighed from the staying and the moving slices. A failed condition refuses the whole transfer,
 * so a partial result is not returned. generateCheckTransferData belongs after it, once the moved
 * lines carry their new ids.
 */
#include "services/check_editing/check_transfer.h"

#include "services/check_editing/check_edit_error.h"
#include "services/pricing/fiscal_cents.h"
#include "services/pricing/line_parts.h"
#include "services/pricing/pricing_engine.h"

#include "records/check.h"
#include "records/checked_km_code.h"
#include "records/discount.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/product.h"
#include "utils/money.h"
#include "utils/technical_name.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <set>

namespace zelmora::check_editing {

namespace s = zelmora::sales;
using pricing::PricingEngine;

namespace {

// The finite test is needed: truncating an infinity gives the same infinity, so the comparison
// alone would accept it.
bool isWhole(double v) { return std::isfinite(v) && std::trunc(v) == v; }

// Both bounds are floored, so two slices meeting at one cut never share an entry: with three codes
// cut at 1.5, the first slice gets index 0 and the second gets 1 and 2. A list shorter than the
// line's quantity simply yields fewer entries.
template <class L>
L cutList(const L& list, double from, double to) {
  L out;
  const auto begin = qint64(std::floor(from));
  const auto end = std::min<qint64>(qint64(std::floor(to)), qint64(list.size()));
  for (qint64 i = std::max<qint64>(begin, 0); i < end; ++i) out.push_back(list[size_t(i)]);
  return out;
}

// A value that cannot be rounded refuses the transfer, so no weight or share is built on it.
qint64 rounded(double value) {
  const auto r = money::roundHalfAwayFromZero(value);
  if (!r) pricing::refuse(pricing::texts::allocationFailed);
  return *r;
}

// Matches the same object or an equal id. A discount without an id matches only itself, so two
// such discounts are not confused.
bool selects(const std::vector<PricingEngine::DiscountPtr>& selections, const s::Discount& d) {
  return std::any_of(selections.begin(), selections.end(),
                     [&](const auto& e) { return e && (e.get() == &d || (d.id && e->id == d.id)); });
}

// Price weight in hundredths and quantity weight in millionths, both integers for the cent
// allocation. The quantity counts only when neither side has a price weight.
struct Weights {
  qint64 price = 0;
  qint64 quantity = 0;
};

Weights weightOf(const PricingEngine& engine, const s::Check& sourceCopy, const std::vector<std::shared_ptr<s::Product>>& lines,
                 const s::Discount& d) {
  Weights w;
  const auto org = engine.context().terminalOrganization;
  for (const auto& line : lines) {
    if (!selects(engine._stackedSelections(*line, sourceCopy), d)) continue;
    const double q = valueOr0(line->quantity);
    w.price += rounded(engine.getProductPriceWithoutDiscount(*line) * q * 100);
    if (d.includeModifiers.value_or(false)) {
      for (const auto& group : line->modifiers) {
        if (!group) continue;
        for (const auto& option : group->options) {
          if (!option) continue;
          // The option's price follows the terminal's organization when there is one, else the
          // option's general price.
          const double price = org ? option->addPriceIn(*org) : valueOr0(option->addPrice);
          w.price += rounded(price * valueOr0(option->appliedQuantity) * q * 100);
        }
      }
    }
    w.quantity += rounded(q * 1'000'000);
  }
  return w;
}

// The applied figures are cleared because they describe the whole reduction, not this share of it.
std::shared_ptr<s::Discount> shareOf(const s::Discount& d, double amount) {
  auto copy = d.makeCopy();
  copy->amount = s::Number(amount);
  copy->appliedProductQuantity.reset();
  copy->appliedTotalCents.reset();
  return copy;
}

}  // namespace

// Drops the keys that record how a discount was applied or shown, so that two checks can be
// compared on what is left.
Json discountRules(const s::Discount& discount) {
  Json rules = discount.toJson();
  for (const char* key : {"appliedQuantity", "appliedProductQuantity", "appliedTotalCents", "available", "automated", "name"})
    rules.erase(key);
  // Reductions of 100 and 300 may still agree: a transfer adds the amounts together, so they need
  // not be equal.
  if (discount.type == u"reduction") rules["amount"] = 0;
  return rules;
}

std::shared_ptr<s::Product> sliceLine(const s::Product& line, double from, double to) {
  auto part = line.makeCopy();
  part->setQuantity(s::quantityNumber(to - from));
  // Only a real cut has to pass the split validation; a slice covering the whole line skips it.
  if (!(from == 0 && to == valueOr0(line.quantity))) pricing::_validateStackedSplit(line);
  if (!line.kmCodes.isEmpty()) part->kmCodes = cutList(line.kmCodes, from, to);
  if (!line.kmCodesObjects.empty()) part->kmCodesObjects = cutList(line.kmCodesObjects, from, to);
  if (line.appliedDiscounts) {
    s::DiscountList kept;
    for (const auto& d : *line.appliedDiscounts) {
      // A line discount covers the first appliedQuantity units. With 3 discounted units of 5 and a
      // cut at 2, the slice [0, 2) keeps 2 and [2, 5) keeps 1, so the sum stays 3. A slice
      // starting at or after the covered units loses the discount.
      if (!d || !(d->appliedQuantity.toDouble() > from)) continue;
      auto copy = d->makeCopy();
      copy->appliedQuantity = s::quantityNumber(std::clamp(d->appliedQuantity.toDouble() - from, 0.0, to - from));
      copy->appliedProductQuantity.reset();
      copy->appliedTotalCents.reset();
      kept.push_back(copy);
    }
    part->appliedDiscounts = kept;
  }
  return part;
}

CheckTransfer prepareCheckTransfer(const PricingEngine& engine, const std::function<bool(const s::Check&)>& canEditCheckPrices,
                                   const s::Check& source, const s::Check& target, const TransferSelection& selection,
                                   bool toNewCheck) {
  // Both checks must be editable, distinct, and of the same organization and cloud.
  if (!canEditCheckPrices(source) || !canEditCheckPrices(target) ||
      source.checkTechnicalName == target.checkTechnicalName || source.organizationId != target.organizationId ||
      source.cloudPrefix != target.cloudPrefix)
    refuseEdit(texts::transferForbidden);
  if (selection.empty()) refuseEdit(texts::nothingSelected);

  auto from = source.makeCopy();
  auto to = target.makeCopy();
  const bool stacked = PricingEngine::usesStackedDiscounts(*from);

  // A new check takes over the source's discount mode; an existing one must already have it.
  if (toNewCheck) {
    to->discountCalculationMode = from->discountCalculationMode;
    if (stacked)
      to->appliedDiscounts = s::DiscountList{};
    else
      to->appliedDiscounts.reset();
  } else if (to->discountCalculationMode != from->discountCalculationMode) {
    refuseEdit(texts::differentModes);
  }

  // Equal list sizes and a match for each source discount are required, in whatever order. The
  // target's list is replaced further down, so a discount found only there must refuse here.
  if (stacked && !toNewCheck) {
    const s::DiscountList empty;
    const auto& mine = from->appliedDiscounts ? *from->appliedDiscounts : empty;
    const auto& theirs = to->appliedDiscounts ? *to->appliedDiscounts : empty;
    if (mine.size() != theirs.size()) refuseEdit(texts::differentDiscounts);
    for (const auto& d : mine) {
      const Json rules = d ? discountRules(*d) : Json(nullptr);
      const bool found = std::any_of(theirs.begin(), theirs.end(), [&](const auto& e) {
        return (e ? discountRules(*e) : Json(nullptr)) == rules;
      });
      if (!found) refuseEdit(texts::differentDiscounts);
    }
  }

  const auto chosen = [&](const QString& id) -> const double* {
    for (const auto& [lineId, quantity] : selection)
      if (lineId == id) return &quantity;
    return nullptr;
  };

  std::vector<std::shared_ptr<s::Product>> staying;
  std::vector<std::pair<QString, std::shared_ptr<s::Product>>> moved;
  // Each id enters once. A second source line with the same id refuses at once, and the size
  // comparison after the loop catches a selection that repeats an id or names one that is gone.
  std::set<QString> met;
  for (const auto& line : from->productsOrdered) {
    const double* q = line && line->uniqueIdInCheck ? chosen(*line->uniqueIdInCheck) : nullptr;
    if (!q) {
      staying.push_back(line);
      continue;
    }
    const QString id = *line->uniqueIdInCheck;
    const bool byParts = line->sellByParts;
    // The negated comparison also turns away zero and negative quantities. Taking 1.5 of 3 passes
    // only for a line sold by parts.
    if (met.count(id) || !std::isfinite(*q) || !(*q > 0) || (!byParts && !isWhole(*q)) || !line->quantity ||
        *q > line->quantity->toDouble() || (!byParts && !isWhole(line->quantity->toDouble())))
      refuseEdit(texts::quantityChanged);
    met.insert(id);
    const double whole = line->quantity->toDouble();
    // The first units move and the rest stay, so the first marking codes go along with the moved
    // slice.
    moved.emplace_back(id, sliceLine(*line, 0, *q));
    // A line moved in full leaves no remainder of quantity zero.
    if (*q < whole) staying.push_back(sliceLine(*line, *q, whole));
  }
  // Lines without an id can never be chosen; the names must all be found.
  if (met.size() != selection.size()) refuseEdit(texts::contentsChanged);

  if (stacked) {
    std::vector<std::shared_ptr<s::Product>> movedLines;
    for (const auto& [id, line] : moved) movedLines.push_back(line);
    s::DiscountList sourceList, targetList;
    for (const auto& d : from->appliedDiscounts ? *from->appliedDiscounts : s::DiscountList{}) {
      if (!d) continue;
      // Other discount types go to both checks with their amount unchanged; only a reduction is
      // divided.
      if (d->type != u"reduction") {
        auto copy = d->makeCopy();
        copy->appliedTotalCents.reset();
        copy->appliedProductQuantity.reset();
        sourceList.push_back(copy);
        targetList.push_back(copy->makeCopy());
        continue;
      }
      // The allocation works on the absolute amount; the sign is put back on each share.
      const qint64 cents = rounded(std::fabs(d->amount.toDouble()) * 100);
      const Weights stay = weightOf(engine, *from, staying, *d);
      const Weights go = weightOf(engine, *from, movedLines, *d);
      std::vector<qint64> weights{stay.price, go.price};
      // Lines priced at zero give no price weight on either side, so the quantities decide
      // instead.
      if (stay.price == 0 && go.price == 0) weights = {stay.quantity, go.quantity};
      // A reduction of 100.00 with price weights 30000 and 10000 gives 7500 cents to the source
      // and 2500 to the target.
      const auto shares = pricing::allocateFiscalCents(cents, weights);
      const qint64 sign = d->amount.toDouble() < 0 ? -1 : 1;
      // The target's own reduction is kept and the share is added: 50.00 already there plus 25.00
      // gives 75.00. A new check starts from 0.
      qint64 targetCents = 0;
      if (!toNewCheck && to->appliedDiscounts) {
        for (const auto& e : *to->appliedDiscounts)
          if (e && e->id == d->id) {
            targetCents = rounded(e->amount.toDouble() * 100);
            break;
          }
      }
      sourceList.push_back(shareOf(*d, money::centsToUnits(sign * shares[0])));
      targetList.push_back(shareOf(*d, money::centsToUnits(targetCents + sign * shares[1])));
    }
    // Replaced only after the loop, because weightOf must see the source's original discounts for
    // each reduction.
    from->appliedDiscounts = sourceList;
    to->appliedDiscounts = targetList;
  }

  from->productsOrdered = staying;
  // The pair keeps the source id while the line gets a new one. The target holds the same line
  // objects as the moved list, so both show the new id.
  for (auto& [id, line] : moved) {
    line->uniqueIdInCheck = uuidV4();
    to->productsOrdered.push_back(line);
  }

  // Both results must price, and neither may fall below zero.
  for (const auto& result : {from, to}) {
    // Prices a throwaway copy, so whatever pricing writes to a check stays out of the result.
    const double total = engine.getCheckTotal(result->makeCopy());
    const auto cents = money::toCents(total);
    // A total with no cent value refuses too; a total of exactly zero is accepted.
    if (!cents || *cents < 0) refuseEdit(texts::negativeTotal);
  }

  return CheckTransfer{std::move(moved), from, to};
}

Json generateCheckTransferData(const s::Check& source, const s::Check& target,
                               const std::vector<std::pair<QString, std::shared_ptr<s::Product>>>& moved) {
  const QString transferId = uuidV4();
  Json out = Json::object();
  // A missing line, new id or quantity is written as null, so the record still has its full set of
  // keys.
  for (const auto& [id, line] : moved) {
    out[u8(id)] = Json{{"transferId", u8(transferId)},
                       {"sourceCheckTechnicalName", u8(source.checkTechnicalName)},
                       {"targetCheckTechnicalName", u8(target.checkTechnicalName)},
                       {"sourceLineId", u8(id)},
                       {"targetLineId", line && line->uniqueIdInCheck ? Json(u8(*line->uniqueIdInCheck)) : Json(nullptr)},
                       {"quantity", line && line->quantity ? line->quantity->toJson() : Json(nullptr)}};
  }
  return out;
}

}  // namespace zelmora::check_editing
