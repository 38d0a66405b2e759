/*
 * Answers the selector's questions from plain data and makes the few edits to a line that go with
 * them. The can... functions only decide, while the raise, lower, apply and remove functions edit
 * without checking any limit, so a caller asks first and edits second. Preparing the modifiers
 * replaces the line's groups with copies of the catalog's, and the validity, ordering and price
 * functions then read those groups. The two confirm and delete functions work on structs of ready
 * facts and touch no record.
 */
#include "screens/product_selector/product_selector_rules.h"

#include "records/discount.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/product.h"

#include <algorithm>
#include <cmath>

namespace zelmora::ui::selector {

namespace {

double quantityOfOption(const sales::ModifierOption& option) { return sales::valueOr0(option.appliedQuantity); }

}  // namespace

// ---- Modifier groups ------------------------------------------------------------

bool isNumberOfGroupModifiersCorrect(const sales::Modifier& group) {
  if (!group.maxGroupAllowed || !group.minGroupAllowed) return false;
  int chosen = 0;
  for (const auto& option : group.options)
    if (option && option->isChosen()) ++chosen;
  return chosen <= group.maxGroupAllowed->toDouble() && chosen >= group.minGroupAllowed->toDouble();
}

bool areModifiersCorrect(const sales::Product& line) {
  // A line with no groups passes, and a null group fails the whole line.
  return std::all_of(line.modifiers.begin(), line.modifiers.end(),
                     [](const ModifierPtr& g) { return g && isNumberOfGroupModifiersCorrect(*g); });
}

// A missing lower bound counts as 0 here, so the group sorts among the optional ones even though
// the validity check rejects it.
bool isRequiredGroup(const sales::Modifier& group) { return sales::valueOr0(group.minGroupAllowed) > 0; }

bool groupHasChoice(const sales::Modifier& group) {
  return std::any_of(group.options.begin(), group.options.end(),
                     [](const auto& o) { return o && o->isChosen(); });
}

void sortModifierGroups(std::vector<ModifierPtr>& groups) {
  // The comparator dereferences both pointers, so the list must hold no null group. Groups equal
  // in all three keys keep their relative order.
  std::stable_sort(groups.begin(), groups.end(), [](const ModifierPtr& a, const ModifierPtr& b) {
    const bool ra = isRequiredGroup(*a);
    const bool rb = isRequiredGroup(*b);
    if (ra != rb) return ra;
    const double oa = sales::valueOr0(a->order);
    const double ob = sales::valueOr0(b->order);
    if (oa != ob) return oa < ob;
    return QStringView(a->name).compare(QStringView(b->name), Qt::CaseSensitive) < 0;
  });
}

bool canLowerOption(const sales::ModifierOption& option, bool markingOnly) {
  const double q = quantityOfOption(option);
  // An option without a lower bound cannot be lowered. With a minimum of 1, a quantity of 2 may go
  // down to 1, and 1 may not go further.
  return !markingOnly && q > 0 && option.minAllowed && q > option.minAllowed->toDouble();
}

bool canRaiseOption(const sales::ModifierOption& option, bool markingOnly) {
  return !markingOnly && option.maxAllowed && quantityOfOption(option) < option.maxAllowed->toDouble();
}

void raiseOption(sales::Modifier& group, sales::ModifierOption& option) {
  // Clearing covers the raised option too when it is in the group, so a single choice ends at 1
  // however often it is raised: 1 becomes 0, then 1.
  if (group.isSingleChoice())
    for (const auto& o : group.options)
      if (o) o->appliedQuantity = sales::Number(0);
  option.appliedQuantity = sales::quantityNumber(quantityOfOption(option) + 1);
}

void lowerOption(sales::ModifierOption& option) {
  option.appliedQuantity = sales::quantityNumber(quantityOfOption(option) - 1);
}

void prepareProductModifiers(sales::Product& line, const ModifierPreparation& how) {
  // With no ids listed, the groups already on the line stay as they are. The same holds for an id
  // the lookup cannot resolve.
  if (line.modifiersAvailable.empty()) return;
  for (const auto& id : line.modifiersAvailable) {
    if (!id) continue;
    const ModifierPtr catalog = how.lookup ? how.lookup(*id) : nullptr;
    if (!catalog) continue;
    // Searched afresh for each id, because push_back below may invalidate iterators. An id listed
    // twice finds the group added the first time, if the copy carries that id, and replaces it
    // instead of adding another.
    auto existing = std::find_if(line.modifiers.begin(), line.modifiers.end(),
                                 [&](const ModifierPtr& g) { return g && g->realId == *id; });
    ModifierPtr copy = catalog->makeCopy();
    copy->expanded = existing != line.modifiers.end() ? (*existing)->expanded : std::nullopt;
    std::vector<std::shared_ptr<sales::ModifierOption>> kept;
    for (const auto& option : copy->options) {
      if (!option) continue;
      if (!how.givenCheck && !option->isAvailableIn(how.organizationId)) continue;
      if (existing != line.modifiers.end()) {
        // Reset before the search, so an option the line did not have before ends without a
        // quantity instead of keeping the one copied from the catalog. When names repeat, the
        // first match supplies the quantity.
        option->appliedQuantity.reset();
        for (const auto& before : (*existing)->options)
          if (before && before->name == option->name) {
            option->appliedQuantity = before->appliedQuantity;
            break;
          }
      }
      if (how.givenCheck) {
        // Read before the price fields below are overwritten, so all of them derive from the
        // option's own price for this organization.
        const sales::Number price = sales::quantityNumber(option->addPriceIn(how.organizationId));
        option->addPrice = price;
        // The map is shared with the catalog's option: a new one, never cleared in place.
        option->addPricesPerOrganization = std::make_shared<sales::NumberMap>();
        option->addPriceWithDiscounts = price;
      }
      kept.push_back(option);
    }
    copy->options = std::move(kept);
    if (existing != line.modifiers.end())
      *existing = copy;
    else
      line.modifiers.push_back(copy);
  }
}

double shownOptionPrice(const sales::ModifierOption& option, bool givenCheck, const QString& terminalOrganizationId) {
  if (givenCheck) return sales::valueOr0(option.addPrice);
  return option.addPriceIn(terminalOrganizationId);
}

// ---- Discounts --------------------------------------------------------------------

QString discountAmountText(const sales::Discount& discount, const QString& currencySymbol) {
  const double amount = discount.amount.toDouble();
  const bool percentage = discount.type == u"percentage";
  const QString unit = percentage ? QStringLiteral("%") : currencySymbol;
  const auto number = [](double v) { return sales::quantityNumber(v).toString(); };
  // A negative amount adds to the price, so it gets a plus sign; fabs keeps the number's own minus
  // out: -10 percent reads "+10%".
  if (amount < 0) return u'+' + number(std::fabs(amount)) + unit;
  return (percentage ? QStringLiteral("-") : QString()) + number(amount) + unit;
}

std::vector<DiscountPtr> offeredDiscounts(const std::vector<DiscountPtr>& available, bool stacked) {
  std::vector<DiscountPtr> out;
  for (const auto& d : available)
    if (d && !(stacked && d->isCheckDiscount())) out.push_back(d);
  return out;
}

DiscountPtr appliedEntryOf(const sales::Product& line, const sales::Discount& discount, bool stacked) {
  // In single mode this is whatever discount the line carries, even one with another id, which is
  // why isDiscountApplied compares ids again.
  if (!stacked) return line.appliedDiscount;
  if (!line.appliedDiscounts) return nullptr;
  for (const auto& d : *line.appliedDiscounts)
    if (d && d->id == discount.id) return d;
  return nullptr;
}

bool isDiscountApplied(const sales::Product& line, const sales::Discount& discount, bool stacked) {
  const DiscountPtr entry = appliedEntryOf(line, discount, stacked);
  return entry && entry->id == discount.id && entry->appliedQuantity.toDouble() > 0;
}

void applySingleDiscount(sales::Product& line, const sales::Discount& discount) {
  // A different discount replaces the current one with a fresh copy, so counting never alters the
  // offered record. Repeating the same discount only raises its quantity.
  if (!line.appliedDiscount || line.appliedDiscount->id != discount.id) line.appliedDiscount = discount.makeCopy();
  line.appliedDiscount->appliedQuantity = sales::quantityNumber(line.appliedDiscount->appliedQuantity.toDouble() + 1);
}

void removeSingleDiscount(sales::Product& line) {
  if (!line.appliedDiscount) return;
  // The entry stays on the line when it reaches 0, and isDiscountApplied then reads it as not
  // applied.
  line.appliedDiscount->appliedQuantity = sales::quantityNumber(line.appliedDiscount->appliedQuantity.toDouble() - 1);
}

void raiseStackedQuantities(sales::Product& line) {
  if (!line.appliedDiscounts || !line.quantity) return;
  for (const auto& d : *line.appliedDiscounts)
    if (d && d->appliedQuantity.toDouble() > 0) d->appliedQuantity = *line.quantity;
}

// ---- Quantity ----------------------------------------------------------------------

std::optional<double> quantityFromText(const QString& text, bool sellByParts) {
  bool ok = false;
  if (sellByParts) {
    QString t = text;
    t.replace(u',', u'.');
    // Only plain decimals: no exponent, sign or blanks.
    for (QChar c : t)
      if (!c.isDigit() && c != u'.') return std::nullopt;
    // "0,5" gives 0.5. Text such as "1.2.3" or an empty field gets past the character check and is
    // turned down here.
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
  }
  for (QChar c : text)
    if (!c.isDigit()) return std::nullopt;
  // Digits too many for 64 bits fail the conversion and give no quantity, as does an empty field.
  const qlonglong v = text.toLongLong(&ok);
  if (!ok) return std::nullopt;
  return double(v);
}

double steppedQuantity(std::optional<double> quantity, int delta) {
  const double next = quantity.value_or(0) + delta;
  // Rounding drops binary noise: 1.1 - 1 is slightly more than 0.1, is written "0.100000" and
  // reads back as 0.1. No lower limit applies, so 0.125 - 1 gives -0.875.
  return QString::number(next, 'f', 6).toDouble();
}

QString quantityText(const std::optional<sales::Number>& quantity) {
  return quantity ? quantity->toString() : QStringLiteral("1");
}

// Infinity equals its own truncation, so finiteness has to be tested as well.
bool isWholeNumber(double value) { return std::isfinite(value) && value == std::trunc(value); }

// ---- Portions ------------------------------------------------------------------------

bool isCustomPortion(double quantity) {
  // Written as a negated range so that NaN is refused too. 0.3 is custom; 0.5 and 1.5 are not.
  if (!(quantity > 0 && quantity < 1)) return false;
  return std::none_of(productPortions.begin(), productPortions.end(),
                      [quantity](const Portion& p) { return p.value == quantity; });
}

double portionTapResult(double quantity, double portion) { return quantity == portion ? 1.0 : portion; }

// ---- Confirm and delete ------------------------------------------------------------

bool canAddProductsToCheck(const AddFacts& f) {
  // Marking alone is decided by its own facts and returns before the quantity, modifiers or
  // serving are looked at.
  if (f.markingOnly) {
    if (!f.hasCurrentCheck) return false;
    return f.canUpdateProductMarking && f.hasCompleteMarkingCodes && !f.isCheckingCode && !f.isSaving;
  }
  // Everything below dereferences the quantity, so this test must stay ahead of it.
  if (!f.quantity || !std::isfinite(*f.quantity) || *f.quantity <= 0 || f.isSaving) return false;
  if (f.giftCertificate) {
    if (!f.purchaseValid || !isWholeNumber(*f.quantity) || *f.quantity > 1000 || f.sellByWeight || f.sellByParts)
      return false;
  }
  // The codes must match the typed count: 3 units with 2 codes are refused unless errors are
  // ignored or the mark is checked by GTIN. A field that does not read as a whole number skips
  // this test.
  if (f.currentCheckContext && !f.tapSaleEnabled && f.needCheckMark && f.wholeQuantityText &&
      double(f.scannedCodeCount) != *f.wholeQuantityText && !f.ignoreMarkCheckError && !f.checkMarkByGtin)
    return false;
  if (f.currentCheckContext && f.tapSaleEnabled) {
    if (!f.hasKegCode || f.isCheckingCode || !isWholeNumber(*f.quantity)) return false;
  }
  if (!f.modifiersCorrect || !f.checkAllowsChanges) return false;
  // Only a table check needs both a serving and a guest; each kind of check has its own
  // permission.
  if (!f.isTableCheck) return f.canAddToCheck;
  if (!f.servingSelected || !f.guestSelected) return false;
  return f.canAddToServing;
}

bool canRemoveProductsFromCheck(const RemoveFacts& f) {
  if (f.markingOnly || !f.inCheck || !f.checkAllowsChanges) return false;
  return f.isTableCheck ? f.canRemoveFromServing : f.canRemoveFromCheck;
}

}  // namespace zelmora::ui::selector
