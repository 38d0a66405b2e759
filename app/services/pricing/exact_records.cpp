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
static_assert(sizeof(s::ModifierOption) == 408, "compare the new option field in exactOption");
static_assert(sizeof(s::Modifier) == 208, "compare the new group field in exactGroup");
static_assert(sizeof(s::Discount) == 216, "compare the new discount field in exactDiscount");
static_assert(sizeof(s::CheckedKmCode) == 312, "compare the new marking-code field in exactCode");
#endif

bool exactPlainNumber(const s::Number& a, const s::Number& b) {
  if (a.isInteger() != b.isInteger()) return false;
  const double x = a.toDouble(), y = b.toDouble();
  if (std::bit_cast<quint64>(x) != std::bit_cast<quint64>(y)) return false;
  // Integers this far from zero may share one double.
  return !a.isInteger() || std::fabs(x) < 9007199254740992.0 || a.toInt() == b.toInt();
}

bool exactMap(const std::shared_ptr<s::NumberMap>& a, const std::shared_ptr<s::NumberMap>& b) {
  if (a == b) return true;
  if (!a || !b || a->size() != b->size()) return false;
  for (auto x = a->begin(), y = b->begin(); x != a->end(); ++x, ++y)
    if (x->first != y->first || !exactNumber(x->second, y->second)) return false;
  return true;
}

bool exactCode(const s::CheckedKmCode& a, const s::CheckedKmCode& b) {
  return a.reqId == b.reqId && exactPlainNumber(a.reqTimestamp, b.reqTimestamp) && a.code == b.code &&
         a.expireDate == b.expireDate && a.productionDate == b.productionDate && exactNumber(a.mrp, b.mrp) &&
         a.tapId == b.tapId && a.kegId == b.kegId && a.kegCis == b.kegCis && a.ingredientId == b.ingredientId &&
         a.portionMl == b.portionMl;
}

bool exactOption(const s::ModifierOption& a, const s::ModifierOption& b) {
  return a.name == b.name && exactNumber(a.addPrice, b.addPrice) &&
         exactNumber(a.addPriceWithDiscounts, b.addPriceWithDiscounts) &&
         exactNumber(a.yandexEatsPrice, b.yandexEatsPrice) && exactNumber(a.appliedQuantity, b.appliedQuantity) &&
         a.availableMap == b.availableMap && exactMap(a.addPricesPerOrganization, b.addPricesPerOrganization) &&
         a.costsPerOrganization == b.costsPerOrganization && exactNumber(a.kcalTotal, b.kcalTotal) &&
         a.kcalDetails == b.kcalDetails && exactNumber(a.minAllowed, b.minAllowed) &&
         exactNumber(a.maxAllowed, b.maxAllowed) && a.autoApplyInside == b.autoApplyInside &&
         a.autoApplyTakeaway == b.autoApplyTakeaway && a.autoApplyDelivery == b.autoApplyDelivery &&
         a.ingredients == b.ingredients && a.preparations == b.preparations && a.products == b.products &&
         a.printProductLabels == b.printProductLabels && exactNumber(a.autoApplyQuantity, b.autoApplyQuantity);
}

bool exactGroup(const s::Modifier& a, const s::Modifier& b) {
  if (!(a.id == b.id && a.realId == b.realId && a.name == b.name && exactNumber(a.order, b.order) &&
        exactNumber(a.minGroupAllowed, b.minGroupAllowed) && exactNumber(a.maxGroupAllowed, b.maxGroupAllowed) &&
        a.hiddenInGuestApp == b.hiddenInGuestApp && a.expanded == b.expanded && a.options.size() == b.options.size()))
    return false;
  for (std::size_t i = 0; i < a.options.size(); ++i)
    if (!a.options[i] || !b.options[i] || !exactOption(*a.options[i], *b.options[i])) return false;
  return true;
}

bool exactDiscounts(const s::DiscountList& a, const s::DiscountList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!exactDiscount(a[i].get(), b[i].get())) return false;
  return true;
}

// Every field but the three lists and the records the line holds.
bool exactFields(const s::ProductFields& a, const s::ProductFields& b) {
  return a.id == b.id && a.name == b.name && a.article == b.article && a.barcodes == b.barcodes &&
         a.category == b.category && a.categories == b.categories &&
         a.categoryNameForPrinting == b.categoryNameForPrinting && a.cookingPlaces == b.cookingPlaces &&
         a.description == b.description && a.fullDescription == b.fullDescription &&
         a.availableMap == b.availableMap && a.restrictedQuantity == b.restrictedQuantity &&
         a.quantityAvailableMap == b.quantityAvailableMap &&
         a.expiryBatchesPerOrganization == b.expiryBatchesPerOrganization && exactNumber(a.price, b.price) &&
         exactNumber(a.priceWithDiscounts, b.priceWithDiscounts) &&
         a.costsPerOrganization == b.costsPerOrganization &&
         exactMap(a.pricesPerOrganization, b.pricesPerOrganization) && exactNumber(a.quantity, b.quantity) &&
         a.kmCodes == b.kmCodes && a.ignoreMarkCheckError == b.ignoreMarkCheckError && a.imageLink == b.imageLink &&
         a.tags == b.tags && exactNumber(a.kcalTotal, b.kcalTotal) && exactNumber(a.weight, b.weight) &&
         a.kcalDetails == b.kcalDetails && a.modifiersAvailable == b.modifiersAvailable && a.hidden == b.hidden &&
         a.preorder == b.preorder && exactNumber(a.preorderHours, b.preorderHours) &&
         a.cannotBeOrderedInDelivery == b.cannotBeOrderedInDelivery &&
         a.discountsNotApplicable == b.discountsNotApplicable && a.canMakeUpsales == b.canMakeUpsales &&
         a.constructorId == b.constructorId && a.realId == b.realId && a.uniqueIdInCheck == b.uniqueIdInCheck &&
         a.alcohol == b.alcohol && a.alcoholLight == b.alcoholLight && a.alcoholKran == b.alcoholKran &&
         a.organizations == b.organizations && a.roles == b.roles && exactNumber(a.cookingTime, b.cookingTime) &&
         exactNumber(a.cookingTimeMultiplier, b.cookingTimeMultiplier) && a.needCheckMark == b.needCheckMark &&
         a.checkMarkByGtin == b.checkMarkByGtin && a.sellByWeight == b.sellByWeight &&
         a.sellByParts == b.sellByParts && exactNumber(a.orderInKassa, b.orderInKassa) &&
         a.fiscPrefix == b.fiscPrefix && a.ingredients == b.ingredients && a.preparations == b.preparations &&
         a.selected == b.selected && exactPlainNumber(a.selectedQuantity, b.selectedQuantity) &&
         a.productComments == b.productComments && a.giftCertificate == b.giftCertificate &&
         a.giftCertificatePurchase == b.giftCertificatePurchase && a.recipe == b.recipe &&
         a.recipeComments == b.recipeComments && a.sentToKitchen == b.sentToKitchen &&
         exactNumber(a.consumeUntil, b.consumeUntil) && a.holdingTemperature == b.holdingTemperature &&
         a.businessUnitId == b.businessUnitId && exactNumber(a.servingNumber, b.servingNumber) &&
         exactNumber(a.tablePersonNumber, b.tablePersonNumber) &&
         exactNumber(a.fiscalGroupNumber, b.fiscalGroupNumber) &&
         exactNumber(a.fiscalReturnAmount, b.fiscalReturnAmount) &&
         exactNumber(a.fiscalReturnQuantity, b.fiscalReturnQuantity);
}

}  // namespace

bool exactNumber(const std::optional<s::Number>& a, const std::optional<s::Number>& b) {
  if (!a || !b) return !a && !b;
  return exactPlainNumber(*a, *b);
}

bool exactDiscount(const s::Discount* a, const s::Discount* b) {
  if (!a || !b) return !a && !b;
  return a->id == b->id && a->name == b->name && a->type == b->type && exactPlainNumber(a->amount, b->amount) &&
         exactNumber(a->minCheckTotal, b->minCheckTotal) && a->includeModifiers == b->includeModifiers &&
         a->available == b->available && a->automated == b->automated &&
         exactPlainNumber(a->appliedQuantity, b->appliedQuantity) && a->appliedTotalCents == b->appliedTotalCents &&
         exactNumber(a->appliedProductQuantity, b->appliedProductQuantity);
}

bool exactLine(const s::Product& a, const s::Product& b) {
  if (!exactFields(a, b)) return false;
  if (a.kmCodesObjects.size() != b.kmCodesObjects.size()) return false;
  for (std::size_t i = 0; i < a.kmCodesObjects.size(); ++i) {
    const auto& x = a.kmCodesObjects[i];
    const auto& y = b.kmCodesObjects[i];
    if (x != y && (!x || !y || !exactCode(*x, *y))) return false;
  }
  if (!exactDiscount(a.appliedDiscount.get(), b.appliedDiscount.get())) return false;
  if (!exactDiscounts(a.discountsAvailable, b.discountsAvailable)) return false;
  if (a.appliedDiscounts.has_value() != b.appliedDiscounts.has_value()) return false;
  if (a.appliedDiscounts && !exactDiscounts(*a.appliedDiscounts, *b.appliedDiscounts)) return false;
  if (a.modifiers.size() != b.modifiers.size()) return false;
  for (std::size_t i = 0; i < a.modifiers.size(); ++i)
    if (!a.modifiers[i] || !b.modifiers[i] || !exactGroup(*a.modifiers[i], *b.modifiers[i])) return false;
  return true;
}

void ownEverythingItReads(s::Product& line) {
  if (line.pricesPerOrganization) line.pricesPerOrganization = std::make_shared<s::NumberMap>(*line.pricesPerOrganization);
  for (auto& code : line.kmCodesObjects)
    if (code) code = code->makeCopy();
  line.discountsAvailable = s::copyDiscounts(line.discountsAvailable);
  for (const auto& group : line.modifiers)
    if (group)
      for (const auto& option : group->options)
        if (option && option->addPricesPerOrganization)
          option->addPricesPerOrganization = std::make_shared<s::NumberMap>(*option->addPricesPerOrganization);
}

bool listRecords(const s::Check& check, std::vector<const void*>& records) {
  records.clear();
  records.reserve(check.productsOrdered.size() * 6 + 4);
  if (check.appliedDiscounts)
    for (const auto& d : *check.appliedDiscounts) records.push_back(d.get());
  for (const auto& line : check.productsOrdered) {
    if (!line) return false;
    records.push_back(line.get());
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
  std::vector<const void*> sorted(records);
  std::sort(sorted.begin(), sorted.end());
  return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

bool writesWhatItHeld(const s::ProductList& written, const std::optional<s::DiscountList>& writtenSelections,
                      const s::ProductList& held, const std::optional<s::DiscountList>& heldSelections) {
  if (written.size() != held.size() || writtenSelections.has_value() != heldSelections.has_value()) return false;
  for (std::size_t i = 0; i < written.size(); ++i)
    if (!written[i] || !held[i] || !exactLine(*written[i], *held[i])) return false;
  return !writtenSelections || exactDiscounts(*writtenSelections, *heldSelections);
}

}  // namespace zelmora::pricing::detail
