/*
 * Compares two priced lines field by field and record by record, so that a remembered result
 * counts as current only if nothing in it has changed. Control runs from the line down: sameLine
 * checks the plain fields, then marking codes, discounts and modifier groups, and those reach
 * options, price maps and single numbers. The first difference ends the comparison. The remaining
 * functions give a line its own copies of shared data, list the records a check holds and look for
 * one that is held twice. The pricing freeze uses that list before it decides that a check can
 * stay as it is.
 */
#include "services/pricing/pricing_memo.h"

#include "records/checked_km_code.h"
#include "records/discount.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/product.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace zelmora::pricing::detail {

namespace s = zelmora::sales;

namespace {

// A record that gains a field must be compared below too, or a remembered
// refresh would not see that field change: these sizes fail the build first.
#if defined(__x86_64__) && defined(__GLIBCXX__)
static_assert(sizeof(s::ProductFields) == 1504 && sizeof(s::Product) == 1584, "compare the new line field in exactLine");
// These checks exist only on the guarded platform, because sizes differ between standard
// libraries. Extend the comparison first and then adjust the number.
static_assert(sizeof(s::ModifierOption) == 408, "compare the new option field in exactOption");
static_assert(sizeof(s::Modifier) == 208, "compare the new group field in exactGroup");
static_assert(sizeof(s::Discount) == 216, "compare the new discount field in exactDiscount");
static_assert(sizeof(s::CheckedKmCode) == 312, "compare the new marking-code field in exactCode");
#endif

// Texts to the letter. Copies of a line share their texts' storage, and
// most texts are empty: both answer without comparing characters.
bool exactText(const QString& a, const QString& b) {
  // The size test comes first, so one isEmpty() speaks for both texts. A null QString and an empty
  // one both have size 0 and count as equal.
  return a.size() == b.size() && (a.isEmpty() || a.constData() == b.constData() || a == b);
}

// A missing text equals only another missing text; a present but empty one is different from it.
bool exactText(const std::optional<QString>& a, const std::optional<QString>& b) {
  if (!a || !b) return !a && !b;
  return exactText(*a, *b);
}

// Stricter than numeric equality: if isInteger() differs, the numbers differ even at the same
// value.
bool exactPlainNumber(const s::Number& a, const s::Number& b) {
  if (a.isInteger() != b.isInteger()) return false;
  const double x = a.toDouble(), y = b.toDouble();
  // Comparing bits keeps 0.0 and -0.0 apart and lets a NaN equal a NaN with the same bits, which
  // == would do the other way round. Bits alone are not enough for large integers:
  // 9007199254740993 becomes 9007199254740992.0 as a double, the same as its lower neighbour, so
  // from that magnitude on the integers themselves decide.
  if (std::bit_cast<quint64>(x) != std::bit_cast<quint64>(y)) return false;
  // Integers this far from zero may share one double.
  return !a.isInteger() || std::fabs(x) < 9007199254740992.0 || a.toInt() == b.toInt();
}

// The comparisons of this file call these; the exported ones of the header wrap them.
bool sameNumber(const std::optional<s::Number>& a, const std::optional<s::Number>& b) {
  // Missing and zero must stay distinct: when fiscal positions are built, a missing discounted
  // price falls back to the undiscounted one, while a stored zero is charged as zero.
  if (!a || !b) return !a && !b;
  return exactPlainNumber(*a, *b);
}

// Maps are compared by content because separate copies have different addresses. A null map
// differs from an empty one.
bool exactMap(const std::shared_ptr<s::NumberMap>& a, const std::shared_ptr<s::NumberMap>& b) {
  if (a == b) return true;
  // Equal sizes are required before the walk below, which tests only the first iterator against
  // its end and would otherwise run the second one past its own.
  if (!a || !b || a->size() != b->size()) return false;
  for (auto x = a->begin(), y = b->begin(); x != a->end(); ++x, ++y)
    if (x->first != y->first || !sameNumber(x->second, y->second)) return false;
  return true;
}

// Expects two existing records; sameLine has already dealt with null and shared ones.
bool exactCode(const s::CheckedKmCode& a, const s::CheckedKmCode& b) {
  return a.reqId == b.reqId && exactPlainNumber(a.reqTimestamp, b.reqTimestamp) && a.code == b.code &&
         a.expireDate == b.expireDate && a.productionDate == b.productionDate && sameNumber(a.mrp, b.mrp) &&
         a.tapId == b.tapId && a.kegId == b.kegId && a.kegCis == b.kegCis && a.ingredientId == b.ingredientId &&
         a.portionMl == b.portionMl;
}

// The price map sits behind a shared pointer, whose == would compare addresses only, so it goes
// through exactMap. Numbers go through sameNumber for the bitwise rule.
bool exactOption(const s::ModifierOption& a, const s::ModifierOption& b) {
  return exactText(a.name, b.name) && sameNumber(a.addPrice, b.addPrice) &&
         sameNumber(a.addPriceWithDiscounts, b.addPriceWithDiscounts) &&
         sameNumber(a.yandexEatsPrice, b.yandexEatsPrice) && sameNumber(a.appliedQuantity, b.appliedQuantity) &&
         a.availableMap == b.availableMap && exactMap(a.addPricesPerOrganization, b.addPricesPerOrganization) &&
         a.costsPerOrganization == b.costsPerOrganization && sameNumber(a.kcalTotal, b.kcalTotal) &&
         a.kcalDetails == b.kcalDetails && sameNumber(a.minAllowed, b.minAllowed) &&
         sameNumber(a.maxAllowed, b.maxAllowed) && a.autoApplyInside == b.autoApplyInside &&
         a.autoApplyTakeaway == b.autoApplyTakeaway && a.autoApplyDelivery == b.autoApplyDelivery &&
         a.ingredients == b.ingredients && a.preparations == b.preparations && a.products == b.products &&
         a.printProductLabels == b.printProductLabels && sameNumber(a.autoApplyQuantity, b.autoApplyQuantity);
}

bool exactGroup(const s::Modifier& a, const s::Modifier& b) {
  if (!(exactText(a.id, b.id) && exactText(a.realId, b.realId) && exactText(a.name, b.name) &&
        sameNumber(a.order, b.order) && sameNumber(a.minGroupAllowed, b.minGroupAllowed) &&
        sameNumber(a.maxGroupAllowed, b.maxGroupAllowed) && a.hiddenInGuestApp == b.hiddenInGuestApp &&
        a.expanded == b.expanded && a.options.size() == b.options.size()))
    return false;
  // Order counts, and the size check above keeps the index valid in both lists. A null option
  // makes the groups unequal even when both sides have null there, unlike discounts, where two
  // nulls match.
  for (std::size_t i = 0; i < a.options.size(); ++i)
    if (!a.options[i] || !b.options[i] || !exactOption(*a.options[i], *b.options[i])) return false;
  return true;
}

// Compares contents, not addresses, and takes null on either side. The applied quantities and
// cents belong to the comparison because the freeze rewrites them when it splits a line.
bool sameDiscount(const s::Discount* a, const s::Discount* b) {
  if (!a || !b) return !a && !b;
  return exactText(a->id, b->id) && exactText(a->name, b->name) && exactText(a->type, b->type) &&
         exactPlainNumber(a->amount, b->amount) && sameNumber(a->minCheckTotal, b->minCheckTotal) &&
         a->includeModifiers == b->includeModifiers && a->available == b->available && a->automated == b->automated &&
         exactPlainNumber(a->appliedQuantity, b->appliedQuantity) && a->appliedTotalCents == b->appliedTotalCents &&
         sameNumber(a->appliedProductQuantity, b->appliedProductQuantity);
}

// Position matters: the same discounts in another order are a different list.
bool exactDiscounts(const s::DiscountList& a, const s::DiscountList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!sameDiscount(a[i].get(), b[i].get())) return false;
  return true;
}

// Every field but the three lists and the records the line holds.
bool exactFields(const s::ProductFields& a, const s::ProductFields& b) {
  // A new field must join this chain through the helper that suits it: exactText for texts,
  // sameNumber for optional numbers, exactMap for a shared price map.
  return exactText(a.id, b.id) && exactText(a.name, b.name) && exactText(a.article, b.article) &&
         a.barcodes == b.barcodes && exactText(a.category, b.category) && a.categories == b.categories &&
         exactText(a.categoryNameForPrinting, b.categoryNameForPrinting) && a.cookingPlaces == b.cookingPlaces &&
         exactText(a.description, b.description) && exactText(a.fullDescription, b.fullDescription) &&
         a.availableMap == b.availableMap && a.restrictedQuantity == b.restrictedQuantity &&
         a.quantityAvailableMap == b.quantityAvailableMap &&
         a.expiryBatchesPerOrganization == b.expiryBatchesPerOrganization && sameNumber(a.price, b.price) &&
         sameNumber(a.priceWithDiscounts, b.priceWithDiscounts) && a.costsPerOrganization == b.costsPerOrganization &&
         exactMap(a.pricesPerOrganization, b.pricesPerOrganization) && sameNumber(a.quantity, b.quantity) &&
         a.kmCodes == b.kmCodes && a.ignoreMarkCheckError == b.ignoreMarkCheckError &&
         exactText(a.imageLink, b.imageLink) && a.tags == b.tags && sameNumber(a.kcalTotal, b.kcalTotal) &&
         sameNumber(a.weight, b.weight) && a.kcalDetails == b.kcalDetails &&
         a.modifiersAvailable == b.modifiersAvailable && a.hidden == b.hidden && a.preorder == b.preorder &&
         sameNumber(a.preorderHours, b.preorderHours) && a.cannotBeOrderedInDelivery == b.cannotBeOrderedInDelivery &&
         a.discountsNotApplicable == b.discountsNotApplicable && a.canMakeUpsales == b.canMakeUpsales &&
         exactText(a.constructorId, b.constructorId) && exactText(a.realId, b.realId) &&
         exactText(a.uniqueIdInCheck, b.uniqueIdInCheck) && a.alcohol == b.alcohol &&
         a.alcoholLight == b.alcoholLight && a.alcoholKran == b.alcoholKran && a.organizations == b.organizations &&
         a.roles == b.roles && sameNumber(a.cookingTime, b.cookingTime) &&
         sameNumber(a.cookingTimeMultiplier, b.cookingTimeMultiplier) && a.needCheckMark == b.needCheckMark &&
         a.checkMarkByGtin == b.checkMarkByGtin && a.sellByWeight == b.sellByWeight && a.sellByParts == b.sellByParts &&
         sameNumber(a.orderInKassa, b.orderInKassa) && exactText(a.fiscPrefix, b.fiscPrefix) &&
         a.ingredients == b.ingredients && a.preparations == b.preparations && a.selected == b.selected &&
         exactPlainNumber(a.selectedQuantity, b.selectedQuantity) && exactText(a.productComments, b.productComments) &&
         a.giftCertificate == b.giftCertificate && a.giftCertificatePurchase == b.giftCertificatePurchase &&
         exactText(a.recipe, b.recipe) && exactText(a.recipeComments, b.recipeComments) &&
         a.sentToKitchen == b.sentToKitchen && sameNumber(a.consumeUntil, b.consumeUntil) &&
         exactText(a.holdingTemperature, b.holdingTemperature) && exactText(a.businessUnitId, b.businessUnitId) &&
         sameNumber(a.servingNumber, b.servingNumber) && sameNumber(a.tablePersonNumber, b.tablePersonNumber) &&
         sameNumber(a.fiscalGroupNumber, b.fiscalGroupNumber) &&
         sameNumber(a.fiscalReturnAmount, b.fiscalReturnAmount) &&
         sameNumber(a.fiscalReturnQuantity, b.fiscalReturnQuantity);
}

// Runs the flat field comparison first, so lines that differ there never reach the nested records.
bool sameLine(const s::Product& a, const s::Product& b) {
  if (!exactFields(a, b)) return false;
  if (a.kmCodesObjects.size() != b.kmCodesObjects.size()) return false;
  for (std::size_t i = 0; i < a.kmCodesObjects.size(); ++i) {
    const auto& x = a.kmCodesObjects[i];
    const auto& y = b.kmCodesObjects[i];
    // The same pointer, or null on both sides, passes without a look inside. Null on one side only
    // is a difference.
    if (x != y && (!x || !y || !exactCode(*x, *y))) return false;
  }
  if (!sameDiscount(a.appliedDiscount.get(), b.appliedDiscount.get())) return false;
  if (!exactDiscounts(a.discountsAvailable, b.discountsAvailable)) return false;
  // An absent list differs from an empty one. This check also guarantees that both lists exist
  // when the next line dereferences them.
  if (a.appliedDiscounts.has_value() != b.appliedDiscounts.has_value()) return false;
  if (a.appliedDiscounts && !exactDiscounts(*a.appliedDiscounts, *b.appliedDiscounts)) return false;
  if (a.modifiers.size() != b.modifiers.size()) return false;
  // As with options, a null group on either side makes the lines unequal.
  for (std::size_t i = 0; i < a.modifiers.size(); ++i)
    if (!a.modifiers[i] || !b.modifiers[i] || !exactGroup(*a.modifiers[i], *b.modifiers[i])) return false;
  return true;
}

}  // namespace

// Passing a plain number works too, as it converts to a filled optional; the freeze check compares
// stored quantities and prices that way.
bool exactNumber(const std::optional<s::Number>& a, const std::optional<s::Number>& b) {
  if (!a || !b) return !a && !b;
  return exactPlainNumber(*a, *b);
}

bool exactDiscount(const s::Discount* a, const s::Discount* b) { return sameDiscount(a, b); }

bool exactLine(const s::Product& a, const s::Product& b) { return sameLine(a, b); }

// Gives the line private price maps, marking codes and available discounts, so later changes to
// the shared originals do not reach it. Applied discounts, groups and options keep their identity.
void ownEverythingItReads(s::Product& line) {
  if (line.pricesPerOrganization) line.pricesPerOrganization = std::make_shared<s::NumberMap>(*line.pricesPerOrganization);
  for (auto& code : line.kmCodesObjects)
    if (code) code = code->makeCopy();
  line.discountsAvailable = s::copyDiscounts(line.discountsAvailable);
  // The option records are changed in place, so another line holding the same option would get the
  // new map as well. Call this on a line whose options are its own.
  for (const auto& group : line.modifiers)
    if (group)
      for (const auto& option : group->options)
        if (option && option->addPricesPerOrganization)
          option->addPricesPerOrganization = std::make_shared<s::NumberMap>(*option->addPricesPerOrganization);
}

// Collects the addresses of the selected discounts, lines, applied discounts, groups and options.
// Marking codes and available discounts are left out. The result is false if a listed record is
// null; an empty check gives true.
bool listRecords(const s::Check& check, std::vector<const void*>& records) {
  records.clear();
  records.reserve(check.productsOrdered.size() * 6 + 4);
  if (check.appliedDiscounts)
    for (const auto& d : *check.appliedDiscounts) records.push_back(d.get());
  for (const auto& line : check.productsOrdered) {
    // A null line cannot be followed, so the walk stops here and leaves the list partly filled.
    // Use the list only after a true result.
    if (!line) return false;
    records.push_back(line.get());
    // Having no applied discount is normal and must not count as a null record. If the same
    // discount also stands in the line's list, its address is entered twice and holdsNoRecordTwice
    // reports it.
    if (line->appliedDiscount) records.push_back(line->appliedDiscount.get());
    if (line->appliedDiscounts)
      for (const auto& d : *line->appliedDiscounts) records.push_back(d.get());
    for (const auto& group : line->modifiers) {
      records.push_back(group.get());
      if (group)
        for (const auto& option : group->options) records.push_back(option.get());
    }
  }
  return std::find(records.begin(), records.end(), nullptr) == records.end();
}

bool holdsNoRecordTwice(const std::vector<const void*>& records) {
  // Sorting a copy keeps the caller's order. Equal addresses become neighbours: A, B, A turns into
  // A, A, B, and the first pair is found.
  std::vector<const void*> sorted(records);
  std::sort(sorted.begin(), sorted.end());
  return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

// True only if both lists match line by line in the same order and the check's selected discounts
// match too.
bool writesWhatItHeld(const s::ProductList& written, const std::optional<s::DiscountList>& writtenSelections,
                      const s::ProductList& held, const std::optional<s::DiscountList>& heldSelections) {
  if (written.size() != held.size() || writtenSelections.has_value() != heldSelections.has_value()) return false;
  for (std::size_t i = 0; i < written.size(); ++i)
    if (!written[i] || !held[i] || !sameLine(*written[i], *held[i])) return false;
  // Both selections are present or both absent by the first check, so the held one can be
  // dereferenced here.
  return !writtenSelections || exactDiscounts(*writtenSelections, *heldSelections);
}

}  // namespace zelmora::pricing::detail
