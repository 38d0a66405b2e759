// Unit prices of lines and options in the single-discount mode, and the
// bricks the stacked mode and the totals reuse.

#include "services/pricing/pricing_engine.h"
#include "services/pricing/pricing_memo.h"
#include "services/pricing/record_access.h"

#include "records/check.h"
#include "records/discount.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/product.h"
#include "records/product_category.h"
#include "utils/money.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace zelmora::pricing {

using namespace detail;
namespace s = zelmora::sales;

QString discountSourceText(DiscountSource source) {
  switch (source) {
    case DiscountSource::personal:
      return QStringLiteral("personal");
    case DiscountSource::product:
      return QStringLiteral("product");
    case DiscountSource::check:
      return QStringLiteral("check");
    case DiscountSource::none:
      break;
  }
  return QStringLiteral("none");
}

namespace {

// Hashes the address, not the id, so two copies of one discount are two keys. The shift drops the
// low four bits, which are mostly zero in aligned heap addresses.
std::size_t discountSlotHash(const s::Discount* discount) {
  return std::size_t((reinterpret_cast<quintptr>(discount) >> 4) * 0x9E3779B97F4A7C15ULL);
}

}  // namespace

// A slot holds an entry's index plus one and 0 means free, so the probe ends at the record or at
// the first free slot. It can't run forever because slotOf keeps at least half of the slots free.
std::optional<std::size_t> DiscountCents::find(const s::Discount* discount) const {
  if (_slots.empty()) return std::nullopt;
  const std::size_t mask = _slots.size() - 1;
  for (std::size_t at = discountSlotHash(discount) & mask;; at = (at + 1) & mask) {
    const std::size_t slot = _slots[at];
    if (slot == 0) return std::nullopt;
    if (_entries[slot - 1].first.get() == discount) return slot - 1;
  }
}

// The free or matching slot of a record, with room made for one more entry.
std::size_t* DiscountCents::slotOf(const s::Discount* discount) {
  // With 16 slots the eighth entry still fits (8 * 2 = 16); the next call, with eight held,
  // doubles them to 32. Growth comes before the search, so the returned pointer stays good until
  // the following slotOf call.
  if ((_entries.size() + 1) * 2 > _slots.size()) {
    std::vector<std::size_t> grown(std::max<std::size_t>(16, _slots.size() * 2), 0);
    const std::size_t mask = grown.size() - 1;
    for (std::size_t i = 0; i < _entries.size(); ++i) {
      std::size_t at = discountSlotHash(_entries[i].first.get()) & mask;
      while (grown[at] != 0) at = (at + 1) & mask;
      grown[at] = i + 1;
    }
    _slots = std::move(grown);
  }
  const std::size_t mask = _slots.size() - 1;
  for (std::size_t at = discountSlotHash(discount) & mask;; at = (at + 1) & mask) {
    std::size_t& slot = _slots[at];
    if (slot == 0 || _entries[slot - 1].first.get() == discount) return &slot;
  }
}

// Gives a discount its place with 0 cents, so indexOf finds it even if nothing is added later.
// Entering it again changes nothing. The entry shares ownership of the record, so its address
// can't pass to another discount while it serves as a key.
void DiscountCents::enter(const std::shared_ptr<s::Discount>& discount) {
  std::size_t* slot = slotOf(discount.get());
  if (*slot != 0) return;
  _entries.emplace_back(discount, 0);
  *slot = _entries.size();
}

// Sums over calls: 150 and then 50 for one record leave a single entry with 200. A new record goes
// to the end, so indexes already given out stay valid.
void DiscountCents::add(const std::shared_ptr<s::Discount>& discount, qint64 cents) {
  std::size_t* slot = slotOf(discount.get());
  if (*slot != 0) {
    _entries[*slot - 1].second += cents;
    return;
  }
  _entries.emplace_back(discount, cents);
  *slot = _entries.size();
}

// 0 is the answer both for a discount never entered and for one entered without cents; indexOf
// tells the two apart.
qint64 DiscountCents::at(const s::Discount* discount) const {
  const auto place = find(discount);
  return place ? _entries[*place].second : 0;
}

std::optional<std::size_t> DiscountCents::indexOf(const s::Discount* discount) const { return find(discount); }

qint64 DiscountCents::sum() const {
  qint64 total = 0;
  for (const auto& e : _entries) total += e.second;
  return total;
}

PricingEngine::PricingEngine(PricingContext context) : _context(std::move(context)) {}
PricingEngine::~PricingEngine() = default;

// A copy shares the category index (same lists) but no scope's quotes and no remembered refresh.
PricingEngine::PricingEngine(const PricingEngine& other) : _context(other._context), _categories(other._categories) {}

PricingEngine& PricingEngine::operator=(const PricingEngine& other) {
  if (this != &other) {
    _context = other._context;
    _categories = other._categories;
    _quotes.reset();
    _refreshed.reset();
  }
  return *this;
}

// Hands out a writable context, so the index and the remembered refresh are dropped first. Call it
// anew for every change: an edit through a kept reference, made after categoryIndex has run again,
// doesn't reset anything.
PricingContext& PricingEngine::context() {
  _categories.reset();
  _refreshed.reset();
  return _context;
}

// Starts an empty memo and keeps the one it replaces, so scopes may nest. They must end in the
// reverse order of their start, or the wrong memo is put back.
PricingEngine::QuoteScope::QuoteScope(const PricingEngine& engine) : _engine(engine), _previous(engine._quotes) {
  _engine._quotes = std::make_shared<detail::QuoteMemo>();
}

PricingEngine::QuoteScope::~QuoteScope() { _engine._quotes = _previous; }

// Built on first use, and null only for an empty category list. Parents are linked in a pass of
// their own since a child may be loaded ahead of its parent. Parent links form a loop if the ids
// do, so a walk up must watch for nodes it has met.
const detail::CategoryIndex* PricingEngine::categoryIndex() const {
  if (_context.categories.empty()) return nullptr;
  if (!_categories) {
    auto index = std::make_shared<detail::CategoryIndex>();
    index->nodes.reserve(_context.categories.size());
    for (const auto& category : _context.categories)
      if (category) index->nodes.push_back({category.get(), nullptr});
    index->byId.reserve(qsizetype(index->nodes.size()));
    for (const auto& node : index->nodes)
      if (node.category->id) index->byId.insert(*node.category->id, &node);  // the last one wins
    for (auto& node : index->nodes)
      if (node.category->parentCategoryId) node.parent = index->find(*node.category->parentCategoryId);
    _categories = index;
  }
  return _categories.get();
}

// A guard that isn't set counts as a no, here and in the other guard checks.
bool PricingEngine::hasCommittedPayment(const s::Check& check) const {
  return _context.guards.hasCommittedPayment && _context.guards.hasCommittedPayment(check);
}

bool PricingEngine::hasPendingGiftPayment(const s::Check& check) const {
  return _context.guards.hasPendingGiftPayment && _context.guards.hasPendingGiftPayment(check);
}

// Needs both a committed or pending gift payment and a group with calculation version 1. When
// true, the discount price methods return stored prices instead of reckoning them again.
bool PricingEngine::hasFrozenFiscalSnapshot(const s::Check& check) const {
  if (!hasCommittedPayment(check) && !hasPendingGiftPayment(check)) return false;
  for (const auto& group : items(check.fiscalGroups))
    if (numOr(deref(group).fiscalCalculationVersion, 0) == 1) return true;
  return false;
}

bool PricingEngine::anyGroupCommitted(const s::Check& check) const {
  if (!_context.guards.isGroupCommitted) return false;
  for (const auto& group : items(check.fiscalGroups))
    if (_context.guards.isGroupCommitted(deref(group))) return true;
  return false;
}

// Empty when the terminal has no organization or the line has no price for it; callers then fall
// back to the line's own price. A stored organization price of 0 counts as a price and is used.
std::optional<double> PricingEngine::organizationPrice(const s::Product& line) const {
  if (!_context.terminalOrganization) return std::nullopt;
  return numOpt(lookup(line.pricesPerOrganization, *_context.terminalOrganization));
}

std::optional<double> PricingEngine::organizationOptionPrice(const s::ModifierOption& option) const {
  if (!_context.terminalOrganization) return std::nullopt;
  return numOpt(lookup(option.addPricesPerOrganization, *_context.terminalOrganization));
}

const s::ProductCategory* PricingEngine::categoryById(const QString& id) const {
  if (const auto* index = categoryIndex()) {
    const auto* node = index->find(id);
    return node ? node->category : nullptr;
  }
  for (auto it = _context.categories.rbegin(); it != _context.categories.rend(); ++it)
    if ((*it)->id == id) return it->get();
  return nullptr;
}

std::shared_ptr<s::Discount> PricingEngine::discountById(const QString& id) const {
  for (auto it = _context.discounts.rbegin(); it != _context.discounts.rend(); ++it)
    if ((*it)->id == id) return *it;
  return nullptr;
}

double PricingEngine::getProductPriceWithoutDiscount(const s::Product& line) const {
  // Delivery with a price of its own skips both the organization price and the retail cap.
  if (line.realId == QStringLiteral("delivery") && line.price) return line.price->toDouble();
  const auto org = organizationPrice(line);
  const double price = org ? *org : numOr(line.price, 0);
  return applyProductMaximumRetailPrice(line, price);
}

double PricingEngine::getModifierOptionPriceWithoutDiscount(const s::ModifierOption& option) const {
  const auto org = organizationOptionPrice(option);
  return org ? *org : numOr(option.addPrice, 0);
}

// A line is never sold above the maximum retail price of any of its units, so
// the cap is the smallest price printed on its codes, whatever their order.
double PricingEngine::applyProductMaximumRetailPrice(const s::Product& line, double price) const {
  std::optional<double> cap;
  for (const auto& code : items(line.kmCodesObjects)) {
    const auto& km = deref(code);
    if (!km.mrp) continue;
    // mrp is held in hundredths: 15000 on a code caps the unit at 150.00. Codes without mrp set no
    // limit, and with no cap found the price passes unchanged.
    const double mrp = km.mrp->toDouble() / 100.0;
    if (!cap || mrp < *cap) cap = mrp;
  }
  if (cap && price > *cap) return *cap;
  return price;
}

// At a price of 200, percentage 15 gives 170 and -15 gives 230. fix_price 150 gives 150, while
// fix_price -20 gives 200 + 20 = 220, so a negative amount is a surcharge in both. Any other type
// leaves the price as it is; nothing is rounded here.
double PricingEngine::getPriceByDiscountType(double price, double amount, const QString& type) {
  if (type == QStringLiteral("fix_price")) return amount >= 0 ? amount : price - amount;
  if (type == QStringLiteral("percentage")) return price - price * amount / 100;
  return price;
}

namespace {

bool soldByWeightOrParts(const s::Product& line) { return truthy(line.sellByWeight) || truthy(line.sellByParts); }

// A selected promocode switches the personal discount off, whatever its size.
bool personalDiscountOff(const s::Check& check) {
  return numOr(check.appliedPersonalDiscount, 0) == 0 || check.selectedPromocodeId.has_value();
}

// At 199 with 7 percent the result is 199 * 0.93 = 185.07. It stays so for goods sold by weight or
// parts; otherwise it goes through roundToWholeUnits. The base may be an option's price, but the
// line still decides on rounding.
double personalPrice(double base, const s::Product& line, const s::Check& check) {
  const double a = base * ((100 - numOr(check.appliedPersonalDiscount, 0)) / 100);
  return soldByWeightOrParts(line) ? a : money::roundToWholeUnits(a);
}

}  // namespace

// Doesn't apply the retail cap; linePriceForSource and singleDiscountLinePrice put it on
// afterwards. A line without a price counts as 0 here, not 0.01.
double PricingEngine::getProductPriceWithPersonalDiscount(const s::Product& line, const s::Check& check) const {
  const auto org = organizationPrice(line);
  const double base = org ? *org : numOr(line.price, 0);
  if (personalDiscountOff(check) || !_productCategoriesAllowPersonalDiscount(line)) return base;
  return personalPrice(base, line, check);
}

double PricingEngine::getModifierOptionPriceWithPersonalDiscount(const s::ModifierOption& option,
                                                                 const s::Product& line,
                                                                 const s::Check& check) const {
  const double base = getModifierOptionPriceWithoutDiscount(option);
  if (personalDiscountOff(check) || !_productCategoriesAllowPersonalDiscount(line)) return base;
  return personalPrice(base, line, check);
}

namespace {

// Chains are a few categories long: the ids met are kept in a small list.
bool visited(const std::vector<const QString*>& chain, const QString& id) {
  for (const QString* seen : chain)
    if (*seen == id) return true;
  return false;
}

}  // namespace

// Lists the line's categories and their ancestors, each id once. With A under B and B under C, a
// line in A and B gives A, B, C: the second chain walks B and C again and adds nothing. An id that
// isn't loaded is listed too, but ends its chain.
std::vector<QString> PricingEngine::getProductCategoryAndAncestorIds(const s::Product& line) const {
  std::vector<QString> found;
  if (const auto* index = categoryIndex()) {
    // An id names one node, so a node met again is an id met again.
    std::vector<const detail::CategoryIndex::Node*> chain;
    for (const auto& start : line.categoryIds()) {
      chain.clear();
      const QString* id = &start;
      const auto* node = index->find(start);
      while (id && !id->isEmpty()) {
        if (node && std::find(chain.begin(), chain.end(), node) != chain.end()) break;
        if (std::find(found.begin(), found.end(), *id) == found.end()) found.push_back(*id);
        if (!node) break;
        chain.push_back(node);
        const auto& parent = node->category->parentCategoryId;
        if (!parent) break;
        id = &*parent;
        // node may be null here while id is not, when the parent isn't loaded: the next turn then
        // lists the id and stops.
        node = node->parent;
      }
    }
    return found;
  }
  std::vector<const QString*> chain;
  for (const auto& start : line.categoryIds()) {
    chain.clear();
    const QString* id = &start;
    while (id && !id->isEmpty() && !visited(chain, *id)) {
      chain.push_back(id);
      if (std::find(found.begin(), found.end(), *id) == found.end()) found.push_back(*id);
      const auto category = categoryById(*id);
      if (!category || !category->parentCategoryId) break;
      id = &*category->parentCategoryId;
    }
  }
  return found;
}

// One category on any chain that bars the personal discount is enough to refuse it for the line,
// even if another chain allows it.
bool PricingEngine::_productCategoriesAllowPersonalDiscount(const s::Product& line) const {
  if (line.isGiftCertificate()) return false;
  for (const auto& id : getProductCategoryAndAncestorIds(line)) {
    const auto category = categoryById(id);
    if (category && truthy(category->personalDiscountNotApplicable)) return false;
  }
  return true;
}

bool PricingEngine::isDiscountAssignedToProduct(const s::Product& line,
                                                const std::optional<QString>& discountId) const {
  if (line.isGiftCertificate() || !discountId || truthy(line.discountsNotApplicable)) return false;
  for (const auto& d : items(line.discountsAvailable))
    if (deref(d).id == *discountId) return true;
  if (const auto* index = categoryIndex()) {
    std::vector<const detail::CategoryIndex::Node*> chain;
    for (const auto& start : line.categoryIds()) {
      chain.clear();
      for (const auto* node = index->find(start); node; node = node->parent) {
        if (std::find(chain.begin(), chain.end(), node) != chain.end()) break;
        chain.push_back(node);
        const auto* category = node->category;
        // A barring category ends its chain before its own list is read, so neither it nor its
        // ancestors can give the discount through this chain; the line's other categories are
        // still tried.
        if (truthy(category->discountsNotApplicable)) break;
        for (const auto& d : category->discountsAvailable)
          if (d->id == *discountId) return true;
        if (!category->parentCategoryId) break;
      }
    }
    return false;
  }
  std::vector<const QString*> chain;
  for (const auto& start : line.categoryIds()) {
    chain.clear();
    const QString* id = &start;
    while (id && !visited(chain, *id)) {
      chain.push_back(id);
      const auto category = categoryById(*id);
      if (!category || truthy(category->discountsNotApplicable)) break;
      for (const auto& d : category->discountsAvailable)
        if (d->id == *discountId) return true;
      if (!category->parentCategoryId) break;
      id = &*category->parentCategoryId;
    }
  }
  return false;
}

// One unit of the line with its options, under one discount or the personal one.
double PricingEngine::linePriceForSource(const s::Product& line, const s::Check& check, const s::Discount* discount,
                                         bool personalDiscount) const {
  const auto org = organizationPrice(line);
  const double base = org ? *org : numOr(line.price, 0.01);
  double unit = personalDiscount ? getProductPriceWithPersonalDiscount(line, check)
                : discount       ? getPriceByDiscountType(base, numOr(discount->amount, 0), discount->type)
                                 : base;
  // The cap covers the unit alone. Options are added after it and may carry the total above the
  // cap.
  double total = applyProductMaximumRetailPrice(line, unit);
  for (const auto& group : items(line.modifiers)) {
    for (const auto& optionRef : items(deref(group).options)) {
      const auto& option = deref(optionRef);
      const double n = numOr(option.appliedQuantity, 0);
      const double optionBase = getModifierOptionPriceWithoutDiscount(option);
      if (!(n > 0) || !(optionBase > 0)) continue;
      // Under a 10 percent discount, a unit at 100 with two options at 20 comes to 90 + 2 * 18 =
      // 126 with includeModifiers, and 90 + 2 * 20 = 130 without.
      double price = optionBase;
      if (personalDiscount)
        price = getModifierOptionPriceWithPersonalDiscount(option, line, check);
      else if (discount && truthy(discount->includeModifiers))
        price = getPriceByDiscountType(optionBase, numOr(discount->amount, 0), discount->type);
      total += price * n;
    }
  }
  return total;
}

// Compares prices with options, not percentages: with unit and option at 100 each, 10 percent that
// includes options gives 180 and beats 12 percent that doesn't, at 188. Candidates are tried in
// the order personal, the line's own, the check's; a later discount needs a strictly lower price,
// so a tie keeps the earlier source.
DiscountSource PricingEngine::_getWinningDiscountSource(const s::Product& line, const s::Check& check) const {
  if (line.isGiftCertificate()) return DiscountSource::none;
  const double none = linePriceForSource(line, check, nullptr, false);
  // The personal candidate competes only where a personal discount applies:
  // a line without any price must stay at its 0.01 floor, not at the 0 of an
  // absent personal price.
  DiscountSource winner = DiscountSource::none;
  double best = none;
  if (!personalDiscountOff(check) && _productCategoriesAllowPersonalDiscount(line)) {
    const double personal = linePriceForSource(line, check, nullptr, true);
    if (personal < none) {
      winner = DiscountSource::personal;
      best = personal;
    }
  }

  const auto& own = line.appliedDiscount;
  if (own && numOr(own->appliedQuantity, 0) > 0 && !own->isCheckDiscount()) {
    const double price = linePriceForSource(line, check, own.get(), false);
    // A surcharge wins without being cheaper. best rises with it: at 100 an own fix_price of -20
    // makes it 120, and a check selection at 90 can still take over.
    if (numOr(own->amount, 0) < 0 || price < best) {
      winner = DiscountSource::product;
      best = price;
    }
  }
  const auto& chosen = check.appliedDiscount;
  if (chosen && !chosen->isCheckDiscount() && isDiscountAssignedToProduct(line, chosen->id)) {
    const double price = linePriceForSource(line, check, chosen.get(), false);
    if (numOr(chosen->amount, 0) < 0 || price < best) winner = DiscountSource::check;
  }
  return winner;
}

// The order of the tests matters. Stored prices come first, for third-party orders and frozen
// checks, and gift certificates are settled ahead of both discount modes. A committed payment
// alone brings back stored prices for gift certificates and in the stacked mode, while the single
// mode still reckons.
double PricingEngine::getProductPriceWithDiscount(const LinePtr& linePtr, const s::Check& check) const {
  const s::Product& line = *linePtr;
  const auto stored = [&] { return line.priceWithDiscounts ? line.priceWithDiscounts->toDouble() : numOr(line.price, 0); };
  if (truthy(check.thirdPartyOrder) || hasFrozenFiscalSnapshot(check)) return stored();
  if (line.isGiftCertificate())
    return hasCommittedPayment(check) ? stored() : getProductPriceWithoutDiscount(line);
  if (usesStackedDiscounts(check)) {
    if (hasCommittedPayment(check)) return stored();
    return _needsAllocatedDiscountPrices(check, line) ? _stackedPriceIncludingCheckReductions(linePtr, check)
                                                      : _stackedComponentPrice(linePtr, check);
  }
  if (line.realId == QStringLiteral("delivery") && line.price) return line.price->toDouble();
  return singleDiscountLinePrice(line, check, _getWinningDiscountSource(line, check));
}

// source must come from _getWinningDiscountSource for the same line and check: the product and
// check cases read appliedDiscount without a null test. The result is the unit alone, without
// options.
double PricingEngine::singleDiscountLinePrice(const s::Product& line, const s::Check& check,
                                              DiscountSource source) const {
  const auto org = organizationPrice(line);
  const double base = org ? *org : numOr(line.price, 0.01);
  double price = base;
  switch (source) {
    case DiscountSource::personal:
      price = getProductPriceWithPersonalDiscount(line, check);
      break;
    case DiscountSource::product:
      price = getPriceByDiscountType(base, numOr(line.appliedDiscount->amount, 0), line.appliedDiscount->type);
      break;
    case DiscountSource::check:
      price = getPriceByDiscountType(base, numOr(check.appliedDiscount->amount, 0), check.appliedDiscount->type);
      break;
    case DiscountSource::none:
      break;
  }
  // The cap comes after the discount: 200 less 10 percent is 180, which a cap of 150 lowers to
  // 150. Capping first would give 135.
  return applyProductMaximumRetailPrice(line, price);
}

double PricingEngine::getModifierOptionPriceWithDiscount(const LinePtr& linePtr, const OptionPtr& optionPtr,
                                                         const s::Check* check) const {
  const s::Product& line = *linePtr;
  const s::ModifierOption& option = *optionPtr;
  if (check && (truthy(check->thirdPartyOrder) || hasFrozenFiscalSnapshot(*check)))
    return numOr(option.addPriceWithDiscounts, numOr(option.addPrice, 0));
  const double p = getModifierOptionPriceWithoutDiscount(option);
  if (!check) return p;
  if (usesStackedDiscounts(*check)) {
    if (hasCommittedPayment(*check))
      return numOr(option.addPriceWithDiscounts, numOr(option.addPrice, 0));
    return _needsAllocatedDiscountPrices(*check, line)
               ? _stackedPriceIncludingCheckReductions(linePtr, *check, optionPtr)
               : _stackedComponentPrice(linePtr, *check, optionPtr);
  }
  // The winner is chosen for the line as a whole, so an option follows the line's source even if
  // another would make that option cheaper.
  return singleDiscountOptionPrice(line, option, *check, _getWinningDiscountSource(line, *check));
}

// Relies, like singleDiscountLinePrice, on a source picked for this line and check. Under a
// discount that doesn't include modifiers the option keeps its full price, and no retail cap is
// applied to it.
double PricingEngine::singleDiscountOptionPrice(const s::Product& line, const s::ModifierOption& option,
                                                const s::Check& check, DiscountSource source) const {
  const double p = getModifierOptionPriceWithoutDiscount(option);
  switch (source) {
    case DiscountSource::personal:
      return getModifierOptionPriceWithPersonalDiscount(option, line, check);
    case DiscountSource::product: {
      const auto& d = *line.appliedDiscount;
      return truthy(d.includeModifiers) ? getPriceByDiscountType(p, numOr(d.amount, 0), d.type) : p;
    }
    case DiscountSource::check: {
      const auto& d = *check.appliedDiscount;
      return truthy(d.includeModifiers) ? getPriceByDiscountType(p, numOr(d.amount, 0), d.type) : p;
    }
    case DiscountSource::none:
      break;
  }
  return p;
}

// A check-wide discount is judged by its activation threshold; any other needs just one line it is
// assigned to, so a check without lines offers none of those.
bool PricingEngine::isDiscountAvailableForCheck(const s::Check& check, const s::Discount& discount) const {
  if (!truthy(discount.available)) return false;
  if (discount.isCheckDiscount()) return meetsDiscountActivationThreshold(check, discount);
  for (const auto& line : items(check.productsOrdered))
    if (isDiscountAssignedToProduct(deref(line), discount.id)) return true;
  return false;
}

std::vector<PricingEngine::DiscountPtr> PricingEngine::getDiscountsAvailableForCheck(const s::Check& check) const {
  std::vector<DiscountPtr> out;
  const bool stacked = usesStackedDiscounts(check);
  for (const auto& discount : _context.discounts) {
    bool selected = false;
    if (stacked) {
      for (const auto& d : items(check.appliedDiscounts))
        if (deref(d).id == discount->id) selected = true;
    } else {
      selected = check.appliedDiscount && check.appliedDiscount->id == discount->id;
    }
    // A selected discount stays listed even when it has become unavailable, as long as the context
    // still holds it.
    if (selected || isDiscountAvailableForCheck(check, *discount)) out.push_back(discount);
  }
  return out;
}

std::vector<PricingEngine::DiscountPtr> PricingEngine::getDiscountsAvailableForProduct(const s::Product& line) const {
  std::vector<DiscountPtr> out;
  for (const auto& discount : _context.discounts)
    if (truthy(discount->available) && discount->type != QStringLiteral("check_percentage") &&
        isDiscountAssignedToProduct(line, discount->id))
      out.push_back(discount);
  return out;
}

std::vector<std::shared_ptr<s::Modifier>> PricingEngine::getModifiersAvailable() const {
  // Without an organization nothing is filtered and the context's own groups are returned, so
  // changing one changes the catalog.
  if (!_context.terminalOrganization) return _context.modifiers;
  std::vector<std::shared_ptr<s::Modifier>> out;
  for (const auto& group : _context.modifiers) {
    // Options are filtered on a copy, which leaves the context's group with its full list.
    auto copy = group->makeCopy();
    decltype(copy->options) kept;
    for (const auto& option : items(copy->options))
      if (option->isAvailableIn(*_context.terminalOrganization)) kept.push_back(option);
    // Drops a group whose options are all unavailable, and also one that had none to begin with.
    if (kept.empty()) continue;
    copy->options = kept;
    out.push_back(copy);
  }
  return out;
}

}  // namespace zelmora::pricing
