// Fiscal positions of a check in whole cents: building, reducing by an amount
// spread by the largest remainder, and freezing them back into unit prices.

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
#include "utils/technical_name.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace zelmora::pricing {

using namespace detail;
namespace s = zelmora::sales;

namespace {

qint64 clampDiscount(qint64 gross, qint64 net) {
  const auto d = money::checkedAdd(gross, -net);
  if (!d) refuse(texts::allocationFailed);
  return std::clamp(*d, qint64(0), gross);
}

}  // namespace

namespace {

// The positions of the lines in order, each handed to `emit` with its line and
// option (null for the line's own); building them writes a zero discounted
// price on options that have no price.
template <class Emit>
void eachFiscalLine(const PricingEngine& engine, const s::ProductList& lines, Emit&& emit) {
  for (const auto& line : lines) {
    const double q = numOr(line->quantity, 0);
    if (!std::isfinite(q) || !(q > 0) || (!truthy(line->sellByParts) && !isWhole(q))) refuse(texts::lineQuantity);
    const int group = line->fiscalGroupNumber ? int(numOr(line->fiscalGroupNumber, 1)) : 1;

    const qint64 unit = centsOf(numOr(line->price, 0), texts::allocationFailed);
    FiscalLine own;
    own.fiscalGroupNumber = group;
    own.grossCents = roundedOf(double(unit) * q, texts::allocationFailed);
    // A negative undiscounted price has no fiscal meaning: refuse it instead
    // of printing a position with a negative amount.
    if (own.grossCents < 0) refuse(texts::badBasePrice);
    const double discounted = line->priceWithDiscounts ? numOr(line->priceWithDiscounts, 0) : numOr(line->price, 0);
    own.netCents = centsOf(discounted * q, texts::allocationFailed);
    own.discountCents = clampDiscount(own.grossCents, own.netCents);
    own.quantity = q;
    emit(own, line, nullptr);

    for (const auto& groupRef : items(line->modifiers)) {
      for (const auto& option : items(deref(groupRef).options)) {
        const double n = numOr(option->appliedQuantity, 0);
        if (!std::isfinite(n) || n < 0 || !isWhole(n)) refuse(texts::optionQuantity);
        if (n == 0) continue;
        const qint64 o = centsOf(engine.getModifierOptionPriceWithoutDiscount(*option), texts::allocationFailed);
        if (o <= 0) {
          option->addPriceWithDiscounts = s::Number(qint64(0));
          continue;
        }
        const double t = q * n;
        FiscalLine position;
        position.fiscalGroupNumber = group;
        position.grossCents = roundedOf(double(o) * t, texts::allocationFailed);
        const double optionPrice = option->addPriceWithDiscounts ? numOr(option->addPriceWithDiscounts, 0)
                                                                 : engine.getModifierOptionPriceWithoutDiscount(*option);
        position.netCents = centsOf(optionPrice * t, texts::allocationFailed);
        position.discountCents = clampDiscount(position.grossCents, position.netCents);
        position.quantity = t;
        emit(position, line, &option);
      }
    }
  }
}

}  // namespace

std::vector<FiscalLine> PricingEngine::buildFiscalLines(s::Check& check) const {
  std::vector<FiscalLine> out;
  const auto& lines = items(check.productsOrdered);
  out.reserve(lines.size() * 2);
  eachFiscalLine(*this, lines,
                 [&](FiscalLine& position, const LinePtr& line, const OptionPtr* option) {
                   position.product = line;
                   if (option) position.option = *option;
                   out.push_back(std::move(position));
                 });
  return out;
}

void PricingEngine::_reduceFiscalLines(std::vector<FiscalLine>& positions, qint64 amount) {
  std::vector<FiscalLine*> eligible;
  for (auto& p : positions)
    if (!p.product->isGiftCertificate()) eligible.push_back(&p);
  std::vector<qint64> nets;
  for (auto* p : eligible) nets.push_back(p->netCents);
  const auto total = money::checkedSum(nets);
  if (!total) refuse(texts::allocationFailed);
  if (*total < amount) refuse(texts::overdraw);
  std::vector<qint64> weights;
  for (auto* p : eligible)
    weights.push_back(*total == 0 ? roundedOf(p->quantity * 1'000'000, texts::allocationFailed) : p->netCents);
  if (amount == std::numeric_limits<qint64>::min()) refuse(texts::allocationFailed);
  const auto shares = allocateFiscalCents(amount < 0 ? -amount : amount, weights);
  for (std::size_t i = 0; i < eligible.size(); ++i) {
    const auto next = money::checkedAdd(eligible[i]->netCents, amount < 0 ? shares[i] : -shares[i]);
    if (!next) refuse(texts::allocationFailed);
    eligible[i]->netCents = *next;
  }
}

bool freezeLeavesEveryLineAsItIs(const PricingEngine& engine, const s::Check& check,
                                 const std::vector<FiscalLine>& positions, bool listedOnce) {
  // The freeze reshapes the line records themselves only when none is listed twice.
  if (!listedOnce) {
    std::vector<const void*> records;
    if (!listRecords(check, records) || !holdsNoRecordTwice(records)) return false;
  }
  const auto& lines = items(check.productsOrdered);
  std::size_t at = 0;  // positions follow the lines
  std::vector<std::pair<const s::ModifierOption*, const FiscalLine*>> optionPositions;
  for (const auto& line : lines) {
    const FiscalLine* linePosition = nullptr;
    optionPositions.clear();
    const std::size_t from = at;
    for (; at < positions.size() && positions[at].product.get() == line.get(); ++at) {
      const FiscalLine& p = positions[at];
      if (!(p.quantity > 0) || p.netCents < 0) return false;
      if (!p.option) {
        linePosition = &p;
        continue;
      }
      const auto it = std::find_if(optionPositions.begin(), optionPositions.end(),
                                   [&](const auto& e) { return e.first == p.option.get(); });
      if (it == optionPositions.end())
        optionPositions.emplace_back(p.option.get(), &p);
      else
        it->second = &p;
    }
    if (at == from) continue;
    const double lineQuantity = numOr(line->quantity, 0);
    if (!isWhole(lineQuantity) || !(lineQuantity > 0) || lineQuantity >= 9.0e15) return false;
    const auto Q = qint64(lineQuantity);
    // One part: every position a whole number of cents per unit.
    for (std::size_t i = from; i < at; ++i) {
      const auto units = qint64(positions[i].quantity);
      if (units < Q || money::floorMod(positions[i].netCents, units) != 0) return false;
    }
    if (isBlank(line->uniqueIdInCheck)) return false;
    if (!line->quantity || !exactNumber(line->quantity, s::Number(Q))) return false;
    if (qint64(line->kmCodes.size()) > Q || qint64(line->kmCodesObjects.size()) > Q) return false;
    const double price = double(linePosition ? linePosition->netCents / Q : 0) / 100;
    if (price > engine.applyProductMaximumRetailPrice(*line, price)) return false;
    if (!exactNumber(line->priceWithDiscounts, s::Number(price))) return false;
    for (const auto& d : items(line->appliedDiscounts)) {
      if (!d || !exactNumber(d->appliedQuantity, s::Number(Q))) return false;
      if (d->appliedProductQuantity &&
          !exactNumber(d->appliedProductQuantity,
                       quantityNumber(numOr(d->appliedProductQuantity, 0) * double(Q) / double(Q))))
        return false;
    }
    for (const auto& group : items(line->modifiers))
      for (const auto& option : items(deref(group).options)) {
        const auto found = std::find_if(optionPositions.begin(), optionPositions.end(),
                                        [&](const auto& e) { return e.first == option.get(); });
        if (found == optionPositions.end()) continue;
        const FiscalLine& p = *found->second;
        const auto F = qint64(numOr(option->appliedQuantity, 0));
        if (F <= 0 || !exactNumber(option->appliedQuantity, s::Number(F))) return false;
        const qint64 cents = p.netCents / qint64(p.quantity);
        if (!exactNumber(option->addPriceWithDiscounts, s::Number(double(cents) / 100))) return false;
      }
    // Every position belongs to a line of the check and to the record listed there.
    for (const auto& [option, p] : optionPositions) {
      bool listed = false;
      for (const auto& group : items(line->modifiers))
        for (const auto& o : items(deref(group).options)) listed = listed || o.get() == option;
      if (!listed) return false;
    }
  }
  return at == positions.size();
}

void PricingEngine::_freezeFiscalLines(s::Check& check, const std::vector<FiscalLine>& positions) const {
  freezeFiscalLines(check, positions, false);
}

// `ownLines`: the caller owns the check and drops it on a refusal, so the
// first part of each line may be the line record itself, reshaped; its
// discount and option records are still new ones, unless `ownRecords` and no
// such record is listed twice in the check: then the first part keeps its
// discount records and the last part its option records, reshaped.
void PricingEngine::freezeFiscalLines(s::Check& check, const std::vector<FiscalLine>& positions, bool ownLines,
                                      bool ownRecords, std::vector<FiscalLine>* frozen) const {
  for (const auto& p : positions)
    if (!(p.quantity > 0) || p.netCents < 0) refuse(texts::allocationFailed);

  bool distinctLines = false;
  if (ownLines) {
    // A record listed twice is shaped twice from the same state: copies only.
    std::vector<const s::Product*> listed;
    listed.reserve(items(check.productsOrdered).size());
    for (const auto& line : items(check.productsOrdered)) listed.push_back(line.get());
    std::sort(listed.begin(), listed.end());
    distinctLines = std::adjacent_find(listed.begin(), listed.end()) == listed.end();
    if (!distinctLines) ownLines = false;
  }
  // The positions of each line, in their order. Built from the lines, they
  // follow them: each line's are the next ones; else they are sorted by line.
  const auto& checkLines = items(check.productsOrdered);
  std::vector<std::pair<const FiscalLine*, const FiscalLine*>> rangeOf;
  if (distinctLines) {
    rangeOf.assign(checkLines.size(), {nullptr, nullptr});
    std::size_t k = 0;
    for (const auto& p : positions) {
      while (k < checkLines.size() && checkLines[k].get() != p.product.get()) ++k;
      if (k == checkLines.size()) {
        rangeOf.clear();
        break;
      }
      if (!rangeOf[k].first) rangeOf[k].first = &p;
      rangeOf[k].second = &p + 1;
    }
  }
  const bool inLineOrder = !rangeOf.empty() || (distinctLines && positions.empty());
  std::vector<std::pair<const s::Product*, const FiscalLine*>> byLine;
  if (!inLineOrder) {
    byLine.reserve(positions.size());
    for (const auto& p : positions) byLine.emplace_back(p.product.get(), &p);
    std::stable_sort(byLine.begin(), byLine.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  ownRecords = ownRecords && ownLines;
  if (ownRecords) {
    std::vector<const void*> records;
    for (const auto& d : items(check.appliedDiscounts)) records.push_back(d.get());
    for (const auto& line : items(check.productsOrdered)) {
      for (const auto& d : items(line->appliedDiscounts)) records.push_back(d.get());
      for (const auto& group : items(line->modifiers))
        for (const auto& option : items(deref(group).options)) records.push_back(option.get());
    }
    std::sort(records.begin(), records.end());
    ownRecords = std::adjacent_find(records.begin(), records.end()) == records.end();
  }

  // Lists of one line, kept between the lines so that they are allocated once.
  std::vector<const FiscalLine*> own;
  std::vector<std::pair<const s::ModifierOption*, const FiscalLine*>> optionPositions;
  std::vector<qint64> points;
  std::vector<std::vector<std::shared_ptr<s::ModifierOption>>> sourceOptions;
  std::vector<std::shared_ptr<s::Product>> parts;
  decltype(check.productsOrdered) lines;
  lines.reserve(items(check.productsOrdered).size());
  for (std::size_t place = 0; place < checkLines.size(); ++place) {
    const auto& line = checkLines[place];
    own.clear();
    if (inLineOrder) {
      for (const FiscalLine* p = rangeOf.empty() ? nullptr : rangeOf[place].first; p && p != rangeOf[place].second; ++p)
        own.push_back(p);
    } else {
      const auto range = std::equal_range(byLine.begin(), byLine.end(), std::make_pair(line.get(), nullptr),
                                          [](const auto& a, const auto& b) { return a.first < b.first; });
      for (auto it = range.first; it != range.second; ++it) own.push_back(it->second);
    }
    if (own.empty()) {
      lines.push_back(line);
      continue;
    }
    const FiscalLine* linePosition = nullptr;
    // A line has few options: their positions are found by a scan, the last one of an option counting.
    optionPositions.clear();
    for (const auto* p : own) {
      if (!p->option) {
        linePosition = p;
        continue;
      }
      auto it = std::find_if(optionPositions.begin(), optionPositions.end(),
                             [&](const auto& e) { return e.first == p->option.get(); });
      if (it == optionPositions.end())
        optionPositions.emplace_back(p->option.get(), p);
      else
        it->second = p;
    }
    const auto positionOf = [&](const s::ModifierOption* option) -> const FiscalLine* {
      for (const auto& [o, p] : optionPositions)
        if (o == option) return p;
      return nullptr;
    };
    const double lineQuantity = numOr(line->quantity, 0);

    if (!isWhole(lineQuantity)) {
      // Sold by parts: one copy, unit prices in floating point.
      auto copy = line->makeRepricingCopy();
      if (linePosition) {
        const double unit = (double(linePosition->netCents) / 100) / linePosition->quantity;
        if (unit > applyProductMaximumRetailPrice(*copy, unit)) refuse(texts::priceAboveMrp);
        copy->priceWithDiscounts = s::Number(unit);
      }
      const auto& groups = items(line->modifiers);
      const auto& copyGroups = items(copy->modifiers);
      for (std::size_t g = 0; g < groups.size() && g < copyGroups.size(); ++g) {
        const auto& options = items(deref(groups[g]).options);
        const auto& copyOptions = items(deref(copyGroups[g]).options);
        for (std::size_t i = 0; i < options.size() && i < copyOptions.size(); ++i) {
          const FiscalLine* position = positionOf(options[i].get());
          if (!position) continue;
          copyOptions[i]->addPriceWithDiscounts = s::Number((double(position->netCents) / 100) / position->quantity);
        }
      }
      lines.push_back(copy);
      continue;
    }

    const auto Q = qint64(lineQuantity);
    points.assign({0, Q});
    for (const auto* p : own) {
      const auto units = qint64(p->quantity);
      const qint64 k = units / Q;
      const qint64 r = money::floorMod(p->netCents, units);
      const qint64 u = r / k;
      points.push_back(u);
      if (r % k != 0) points.push_back(u + 1);
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() > 2) _validateStackedSplit(*line);
    const QString baseId = isBlank(line->uniqueIdInCheck) ? uuidV4() : *line->uniqueIdInCheck;
    const qint64 n = linePosition ? linePosition->netCents : 0;
    const qint64 w = n / Q, v = money::floorMod(n, Q);

    const std::vector<qint64>& cuts = points;
    // Every part is shaped from the line as it came: its codes and options are
    // read from these, and the copies are made before the line itself changes.
    const QStringList sourceCodes = line->kmCodes;
    const auto sourceObjects = line->kmCodesObjects;
    parts.clear();
    // Each part's options are rebuilt from the source ones below, so the
    // parts are copied while the line's groups are held without them; the
    // line gets them back unless it is the first part, and on a refusal
    // before that part has its own. A group listed twice keeps its options:
    // the parts are copied whole.
    const auto& groups = items(line->modifiers);
    bool distinct = true;
    for (std::size_t a = 0; a < groups.size() && distinct; ++a)
      for (std::size_t b = a + 1; b < groups.size() && distinct; ++b) distinct = groups[a].get() != groups[b].get();
    sourceOptions.resize(groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
      sourceOptions[g].clear();
      if (distinct)
        std::swap(sourceOptions[g], deref(groups[g]).options);
      else
        sourceOptions[g] = deref(groups[g]).options;
    }
    struct PutBack {
      const s::ModifierList& groups;
      const std::vector<std::vector<std::shared_ptr<s::ModifierOption>>>& options;
      bool armed;
      void now() {
        armed = false;
        for (std::size_t g = 0; g < groups.size() && g < options.size(); ++g) deref(groups[g]).options = options[g];
      }
      ~PutBack() {
        if (armed) now();
      }
    } putBack{groups, sourceOptions, distinct};
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) parts.push_back(i == 0 && ownLines ? line : line->makeRepricingCopy());
    if (!ownLines && putBack.armed) putBack.now();
    if (ownLines && !ownRecords && line->appliedDiscounts)
      line->appliedDiscounts = s::copyDiscounts(*line->appliedDiscounts);

    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
      const qint64 from = cuts[i], to = cuts[i + 1];
      const auto& part = parts[i];
      setQuantity(*part, double(to - from));
      part->uniqueIdInCheck = i == 0 ? baseId : baseId + QStringLiteral(":fiscal:") + QString::number(from);
      if (!sourceCodes.empty()) part->kmCodes = subList(sourceCodes, double(from), double(to));
      if (!sourceObjects.empty()) part->kmCodesObjects = subList(sourceObjects, double(from), double(to));

      const double price = double(from < v ? w + 1 : w) / 100;
      if (price > applyProductMaximumRetailPrice(*part, price)) refuse(texts::frozenAboveMrp);
      part->priceWithDiscounts = s::Number(price);

      for (const auto& d : items(part->appliedDiscounts)) {
        d->appliedQuantity = s::Number(to - from);
        if (d->appliedProductQuantity)
          d->appliedProductQuantity = quantityNumber(numOr(d->appliedProductQuantity, 0) * double(to - from) / double(Q));
        // A part of the whole line keeps its cents (the arithmetic below gives them back).
        if (d->appliedTotalCents && !(from == 0 && to == Q)) {
          const qint64 t = *d->appliedTotalCents;
          const auto upper = money::mulDiv(to, t, Q), lower = money::mulDiv(from, t, Q);
          if (!upper || !lower) refuse(texts::allocationFailed);
          d->appliedTotalCents = *upper - *lower;
        }
      }

      // The last part reads no source option after it: it may keep them.
      const bool keepOptions = ownRecords && i + 2 == cuts.size();
      const auto shaped = [&](const std::shared_ptr<s::ModifierOption>& option, bool lastUse) {
        return keepOptions && lastUse ? option : option->makeCopy();
      };
      const auto& partGroups = items(part->modifiers);
      for (std::size_t g = 0; g < sourceOptions.size() && g < partGroups.size(); ++g) {
        // The part's groups came without options: they are filled here.
        auto& rebuilt = deref(partGroups[g]).options;
        rebuilt.clear();
        rebuilt.reserve(sourceOptions[g].size());
        for (const auto& option : sourceOptions[g]) {
          const FiscalLine* position = positionOf(option.get());
          if (!position) {
            rebuilt.push_back(shaped(option, true));
            continue;
          }
          const FiscalLine& p = *position;
          const auto units = qint64(p.quantity);
          const auto F = qint64(numOr(option->appliedQuantity, 0));
          const qint64 d = p.netCents / units, m = money::floorMod(p.netCents, units);
          const qint64 c = std::clamp(m - from * F, qint64(0), F);
          if (c > 0) {
            auto dearer = shaped(option, c == F);
            dearer->appliedQuantity = s::Number(c);
            dearer->addPriceWithDiscounts = s::Number(double(d + 1) / 100);
            rebuilt.push_back(std::move(dearer));
          }
          if (c < F) {
            auto rest = shaped(option, true);
            rest->appliedQuantity = s::Number(F - c);
            rest->addPriceWithDiscounts = s::Number(double(d) / 100);
            rebuilt.push_back(std::move(rest));
          }
        }
      }
      if (i == 0) putBack.armed = false;  // the line, as the first part, has its options
      lines.push_back(part);
    }
  }

  // The new prices must reproduce the positions' cents in every group they touch.
  std::vector<qint64> nets;
  std::set<int> groups;
  for (const auto& p : positions) {
    nets.push_back(p.netCents);
    groups.insert(p.fiscalGroupNumber);
  }
  const auto expected = money::checkedSum(nets);
  // The positions the new lines build, as buildFiscalLines would give them.
  std::vector<qint64> rebuiltNets;
  rebuiltNets.reserve(positions.size());
  std::vector<FiscalLine> rebuilt;
  if (frozen) rebuilt.reserve(positions.size());
  eachFiscalLine(*this, lines, [&](FiscalLine& position, const LinePtr& line, const OptionPtr* option) {
    if (groups.count(position.fiscalGroupNumber)) rebuiltNets.push_back(position.netCents);
    if (!frozen) return;
    position.product = line;
    if (option) position.option = *option;
    rebuilt.push_back(std::move(position));
  });
  const auto actual = money::checkedSum(rebuiltNets);
  if (!expected || !actual || *expected != *actual) refuse(texts::fiscalSumMismatch);
  check.productsOrdered = std::move(lines);
  if (frozen) *frozen = std::move(rebuilt);
}

}  // namespace zelmora::pricing
