/*
 * Splits an ordered line into parts whose units carry the same discounts, and folds parts that
 * differ only by a cent spread back into one line. The split cuts a line at the quantities its
 * discounts cover; the merge groups lines by the text before the fiscal marker in their ids and
 * joins those that compare equal. Between them stands a family of comparisons that decide equality
 * by what two records would write as JSON. Both check-wide operations build a new list of lines
 * and assign it to the check as their last step, so a refusal part way leaves the check's list as
 * it was. Parts are changed only on copies, while lines that need no work keep their own records.
 */
#include "services/pricing/line_parts.h"

#include "services/pricing/pricing_error.h"
#include "services/pricing/line_fields.h"

#include "records/check.h"
#include "records/discount.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/product.h"
#include "utils/json.h"
#include "utils/number_text.h"
#include "utils/technical_name.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>
#include <unordered_map>

namespace zelmora::pricing {

using namespace detail;
namespace s = zelmora::sales;

namespace {

// The text before this marker in a line's id is the base id that parts of one line share.
const QString kFiscal = QStringLiteral(":fiscal:");

}  // namespace

QString unitIndexText(double index) {
  // The bound lies just under 2^53 (about 9.007e15), below which a double holds each integer
  // exactly, so the cast to qint64 loses nothing.
  if (isWhole(index) && std::fabs(index) < 9.0e15) return QString::number(qint64(index));
  return numberText(index);
}

// A discount is partial when its applied quantity is not exactly the line's. A missing quantity
// counts as 0, so on a line of 2 units a discount with none set is partial, and so is one covering
// 3, which the split then refuses.
bool _hasPartialSelections(const s::Product& line) {
  const double q = numOr(line.quantity, 0);
  for (const auto& d : items(line.appliedDiscounts))
    if (numOr(d->appliedQuantity, 0) != q) return true;
  return false;
}

// Replaces each line with partial discounts by its parts, at the same place in the order. A check
// without such lines returns before anything is built or assigned.
void _expandPartialSelections(s::Check& check) {
  const auto& source = items(check.productsOrdered);
  if (std::none_of(source.begin(), source.end(), [](const auto& line) { return _hasPartialSelections(*line); }))
    return;
  decltype(check.productsOrdered) lines;
  for (const auto& line : items(check.productsOrdered)) {
    if (!_hasPartialSelections(*line)) {
      lines.push_back(line);
      continue;
    }
    for (auto& part : splitProductForStackedDiscounts(*line)) lines.push_back(std::move(part));
  }
  // Assigned only after every split has succeeded, since a split may refuse.
  check.productsOrdered = std::move(lines);
}

// A code list that is filled must hold one code per unit, because the split deals the codes out by
// unit range: 3 units with 2 codes are refused. Empty lists pass unless the line needs a check
// mark.
void _validateStackedSplit(const s::Product& line) {
  const double q = numOr(line.quantity, 0);
  const auto& codes = items(line.kmCodes);
  const auto& objects = items(line.kmCodesObjects);
  if ((!codes.empty() && double(codes.size()) != q) || (!objects.empty() && double(objects.size()) != q))
    refuse(texts::codeCountMismatch);
  if (truthy(line.needCheckMark) && codes.empty() && objects.empty()) refuse(texts::scanCodesFirst);
}

// Cuts the line wherever a discount's coverage ends, counting units from 0. With 5 units, A
// covering 2 and B covering 5, the points are 0, 2 and 5: the first part has 2 units with A and B,
// the second has 3 units with B alone. Their ids are the base and the base with ":discount:2". The
// given line is left unchanged, and without partial discounts the result is a single part.
std::vector<std::shared_ptr<s::Product>> splitProductForStackedDiscounts(const s::Product& line) {
  const double q = numOr(line.quantity, 0);
  const bool byParts = truthy(line.sellByParts);
  // Fractional quantities are accepted only for a line sold by parts; zero, negative and
  // non-finite ones are refused for any line.
  if (!std::isfinite(q) || !(q > 0) || (!byParts && !isWhole(q))) refuse(texts::badLineQuantity);

  // The set sorts the cut points and drops repeats, so two discounts covering 2 units make one
  // cut, and coverage of 0 or of the whole line makes none.
  std::set<double> points{0, q};
  std::set<QString> seen;
  for (const auto& d : items(line.appliedDiscounts)) {
    const double covered = numOr(d->appliedQuantity, 0);
    // Each discount needs an id that no other discount of the line has, and coverage from 0 to the
    // line's quantity. This keeps every cut inside the line.
    if (!d->id || seen.count(*d->id) || !std::isfinite(covered) || covered < 0 || covered > q ||
        (!byParts && !isWhole(covered)))
      refuse(texts::badSelectionQuantity);
    seen.insert(*d->id);
    points.insert(covered);
  }
  // Two points mean one part holding the whole line, so the codes need no dividing and their count
  // is not checked.
  if (points.size() > 2) _validateStackedSplit(line);

  // A line without an id gets a fresh one here, before the loop, so that all its parts share the
  // same base.
  const QString baseId = isBlank(line.uniqueIdInCheck) ? uuidV4() : *line.uniqueIdInCheck;
  std::vector<std::shared_ptr<s::Product>> parts;
  const std::vector<double> cuts(points.begin(), points.end());
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    const double from = cuts[i], to = cuts[i + 1];
    auto part = line.makeRepricingCopy();
    // The suffix is the first unit of the part. The cuts strictly increase, so no two parts start
    // at the same unit.
    part->uniqueIdInCheck = i == 0 ? baseId : baseId + QStringLiteral(":discount:") + unitIndexText(from);
    setQuantity(*part, to - from);
    // The copied price belongs to the discounts of the undivided line, and this part may keep
    // fewer of them.
    part->priceWithDiscounts.reset();
    takeCodeRange(*part, line, from, to);
    s::DiscountList kept;
    for (const auto& d : items(line.appliedDiscounts)) {
      // Coverage starts at unit 0 and its end is itself a cut, so a discount covers this part
      // either wholly or not at all. One covering 2 units is kept for the part from 0 and dropped
      // for the part from 2.
      if (!(numOr(d->appliedQuantity, 0) > from)) continue;
      auto copy = d->makeCopy();
      // The kept discount now covers the whole part, so the part no longer counts as partially
      // discounted. The product quantity and cents are cleared because they were reckoned for the
      // undivided line.
      copy->appliedQuantity = quantityNumber(to - from);
      copy->appliedProductQuantity.reset();
      copy->appliedTotalCents.reset();
      kept.push_back(copy);
    }
    // Set even when nothing was kept: the part then has an empty list, not an absent one.
    part->appliedDiscounts = std::move(kept);
    parts.push_back(part);
  }
  return parts;
}

namespace {

// The comparisons below answer whether two records write the same JSON text,
// field by field as their toJson writes them, without building the JSON.
// Parts copied from one line share their texts' storage: that answers without reading them.
bool sameText(const QString& a, const QString& b) {
  if (a.size() == b.size() && a.constData() == b.constData()) return true;
  return a == b || u8(a) == u8(b);
}

bool sameText(const std::optional<QString>& a, const std::optional<QString>& b) {
  // An absent text equals only another absent one; it differs from an empty text.
  if (!a || !b) return !a && !b;
  return sameText(*a, *b);
}

bool sameTexts(const QStringList& a, const QStringList& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (!sameText(a[i], b[i])) return false;
  return true;
}

// A real that is not finite is written as null.
bool numberWrittenAsNull(const s::Number& n) { return !n.isInteger() && !std::isfinite(n.toDouble()); }

// Compares numbers as written, not by value: integer 1 and real 1.0 differ, as do 0.0 and -0.0.
// Two non-finite reals are equal, since both become null.
bool sameNumber(const s::Number& a, const s::Number& b) {
  const bool nullA = numberWrittenAsNull(a), nullB = numberWrittenAsNull(b);
  if (nullA || nullB) return nullA && nullB;
  if (a.isInteger() != b.isInteger()) return false;
  if (a.isInteger()) return a.toInt() == b.toInt();
  const double x = a.toDouble(), y = b.toDouble();
  return x == y && std::signbit(x) == std::signbit(y);
}

bool sameNumber(const std::optional<s::Number>& a, const std::optional<s::Number>& b) {
  // Here an absent number is written as null too, so it equals a non-finite one.
  const bool nullA = !a || numberWrittenAsNull(*a), nullB = !b || numberWrittenAsNull(*b);
  if (nullA || nullB) return nullA && nullB;
  return sameNumber(*a, *b);
}

bool sameFlag(const std::optional<bool>& a, const std::optional<bool>& b) { return a == b; }

// Present only when set: a missing key differs from any value.
bool sameKeyedNumber(const std::optional<s::Number>& a, const std::optional<s::Number>& b) {
  // An absent number and a non-finite one differ here, since the second still writes its key, with
  // null.
  if (!a || !b) return !a && !b;
  return sameNumber(*a, *b);
}

// Entries are compared in step, in iteration order. A null map differs from an empty one.
bool sameNumberMap(const std::shared_ptr<s::NumberMap>& a, const std::shared_ptr<s::NumberMap>& b) {
  if (a == b) return true;
  if (!a || !b) return false;
  if (a->size() != b->size()) return false;
  for (auto x = a->begin(), y = b->begin(); x != a->end(); ++x, ++y)
    if (!sameText(x->first, y->first) || !sameNumber(x->second, y->second)) return false;
  return true;
}

// A value carried as read; `absent` is what an absent one is written as.
bool sameValue(const s::ConstJsonPtr& a, const s::ConstJsonPtr& b, const Json& absent) {
  // The same pointer, or two null ones, settles it without looking at the values.
  if (a == b) return true;
  return writesSameText(a ? *a : absent, b ? *b : absent);
}

bool sameValue(const s::ConstJsonPtr& a, const s::ConstJsonPtr& b) {
  // With this default an absent value equals an explicit JSON null.
  static const Json null;
  return sameValue(a, b, null);
}

enum class Applied { written, asOnePart };

// `asOnePart` leaves out what an application's spread changes: the applied
// quantity (written as 1), the product quantity and the cents.
bool sameDiscount(const s::Discount* a, const s::Discount* b, Applied applied = Applied::written) {
  if (a == b) return true;
  if (!a || !b) return false;
  if (!sameText(a->id, b->id) || !sameText(a->name, b->name) || !sameText(a->type, b->type) ||
      !sameNumber(a->amount, b->amount) || !sameKeyedNumber(a->minCheckTotal, b->minCheckTotal) ||
      !sameFlag(a->includeModifiers, b->includeModifiers) || !sameFlag(a->available, b->available) ||
      !sameFlag(a->automated, b->automated))
    return false;
  // Stops before the spread, so parts of 1 and 2 units under the same discount compare equal.
  if (applied == Applied::asOnePart) return true;
  return sameNumber(a->appliedQuantity, b->appliedQuantity) && a->appliedTotalCents == b->appliedTotalCents &&
         sameKeyedNumber(a->appliedProductQuantity, b->appliedProductQuantity);
}

// Discounts are matched by position, so the same ones in another order count as different.
bool sameDiscounts(const s::DiscountList& a, const s::DiscountList& b, Applied applied = Applied::written) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!sameDiscount(a[i].get(), b[i].get(), applied)) return false;
  return true;
}

// Each value compares less than the one before: the second skips the discounted price, and the
// third skips the applied quantity as well.
enum class OptionFields { all, withoutDiscountedPrice, ofKind };

// `ofKind` leaves out the discounted price and the chosen quantity, which
// differ between options of one kind.
bool sameOption(const s::ModifierOption& a, const s::ModifierOption& b, OptionFields fields = OptionFields::all) {
  if (&a == &b) return true;
  if (fields == OptionFields::all && !sameNumber(a.addPriceWithDiscounts, b.addPriceWithDiscounts)) return false;
  if (fields != OptionFields::ofKind && !sameNumber(a.appliedQuantity, b.appliedQuantity)) return false;
  // Options of one kind have one name to the letter.
  const bool sameName = fields == OptionFields::ofKind ? a.name == b.name : sameText(a.name, b.name);
  return sameName && sameNumber(a.addPrice, b.addPrice) &&
         sameNumber(a.yandexEatsPrice, b.yandexEatsPrice) && sameValue(a.availableMap, b.availableMap) &&
         sameNumberMap(a.costsPerOrganization, b.costsPerOrganization) &&
         sameNumberMap(a.addPricesPerOrganization, b.addPricesPerOrganization) &&
         sameNumber(a.kcalTotal, b.kcalTotal) && sameValue(a.kcalDetails, b.kcalDetails) &&
         sameNumber(a.minAllowed, b.minAllowed) && sameNumber(a.maxAllowed, b.maxAllowed) &&
         sameFlag(a.autoApplyInside, b.autoApplyInside) && sameFlag(a.autoApplyTakeaway, b.autoApplyTakeaway) &&
         sameFlag(a.autoApplyDelivery, b.autoApplyDelivery) && sameValue(a.ingredients, b.ingredients) &&
         sameValue(a.preparations, b.preparations) && sameValue(a.products, b.products) &&
         sameFlag(a.printProductLabels, b.printProductLabels) && sameNumber(a.autoApplyQuantity, b.autoApplyQuantity);
}

// Options are matched by position and dereferenced directly, so neither group may hold a null
// option. `fields` decides how closely each pair is compared.
bool sameGroup(const s::Modifier& a, const s::Modifier& b, OptionFields fields) {
  if (&a == &b) return true;
  if (!sameText(a.id, b.id) || !sameText(a.realId, b.realId) || !sameText(a.name, b.name) ||
      !sameNumber(a.order, b.order) || a.options.size() != b.options.size() ||
      !sameNumber(a.minGroupAllowed, b.minGroupAllowed) || !sameNumber(a.maxGroupAllowed, b.maxGroupAllowed) ||
      !sameFlag(a.hiddenInGuestApp, b.hiddenInGuestApp))
    return false;
  for (std::size_t i = 0; i < a.options.size(); ++i)
    if (!sameOption(*a.options[i], *b.options[i], fields)) return false;
  return true;
}

bool sameKcal(const std::shared_ptr<s::KcalDetails>& a, const std::shared_ptr<s::KcalDetails>& b) {
  if (a == b) return true;
  if (!a || !b) return false;
  return sameNumber(a->carbs, b->carbs) && sameNumber(a->protein, b->protein) && sameNumber(a->fat, b->fat);
}

bool sameOptionalTexts(const std::vector<std::optional<QString>>& a, const std::vector<std::optional<QString>>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!sameText(a[i], b[i])) return false;
  return true;
}

// Options of one kind are merged into the first of them. The line is a copy
// of its own, so are its options: the first of a kind is kept and changed.
void mergeOptions(s::Product& line) {
  // Works within one group at a time, so equal options in different groups stay apart. Options X
  // with quantity 1, Y, and X with quantity 2 become X with quantity 3, then Y.
  for (const auto& groupRef : items(line.modifiers)) {
    auto& group = deref(groupRef);
    const auto& options = items(group.options);
    // The first option of each kind, in order: the leading options themselves
    // until two are found of one kind, then a list of their own.
    std::vector<std::shared_ptr<s::ModifierOption>> merged;
    bool merging = false;
    for (std::size_t i = 0; i < options.size(); ++i) {
      const auto& option = options[i];
      // Only the options kept so far are searched: the first `i` originals while no repeat has
      // been found, the merged list afterwards.
      const std::shared_ptr<s::ModifierOption>* kept = merging ? merged.data() : options.data();
      const std::shared_ptr<s::ModifierOption>* keptEnd = kept + (merging ? merged.size() : i);
      const auto* same =
          std::find_if(kept, keptEnd, [&](const auto& m) { return sameOption(*m, *option, OptionFields::ofKind); });
      if (same == keptEnd) {
        // Cleared even if the group turns out to have no repeats. Two lines that both went through
        // this merge therefore cannot differ by their options' discounted prices.
        option->addPriceWithDiscounts.reset();
        if (merging) merged.push_back(option);
        continue;
      }
      const double sum = numOr((*same)->appliedQuantity, 0) + numOr(option->appliedQuantity, 0);
      (*same)->appliedQuantity = quantityNumber(sum);
      if (!merging) {
        merged.reserve(options.size());
        // No repeat was found before place `i`, so all options ahead of it are distinct and are
        // taken over as they stand.
        merged.assign(options.begin(), options.begin() + std::ptrdiff_t(i));
        merging = true;
      }
    }
    // Replaced only after the loop, because `options` refers to the group's list while it is read.
    if (merging) group.options = std::move(merged);
  }
}

// Makes each applied discount cover the line's present quantity and drops the amounts reckoned for
// an earlier spread. It must run once the quantity is final.
void coverWholeLine(s::Product& line) {
  for (const auto& d : items(line.appliedDiscounts)) {
    d->appliedQuantity = quantityNumber(numOr(line.quantity, 0));
    d->appliedProductQuantity.reset();
    d->appliedTotalCents.reset();
  }
}

}  // namespace

// Compares every pair of options within a group, ignoring quantity and discounted price. A single
// option, or equal options in separate groups, gives false.
bool hasOptionsSplitByCents(const s::Product& line) {
  for (const auto& groupRef : items(line.modifiers)) {
    const auto& options = items(deref(groupRef).options);
    for (std::size_t i = 0; i < options.size(); ++i)
      for (std::size_t j = i + 1; j < options.size(); ++j)
        if (sameOption(*options[i], *options[j], OptionFields::ofKind)) return true;
  }
  return false;
}

namespace {

// Everything a part writes but its id, quantity, discounted price, marking
// codes and the spread of its discounts, which absorbing it changes.
bool samePartForm(const s::Product& a, const s::Product& b, OptionFields options) {
  if (&a == &b) return true;
  if (!sameText(a.name, b.name) || !sameText(a.id, b.id) || !sameText(a.article, b.article) ||
      !sameTexts(a.barcodes, b.barcodes) || !sameText(a.category, b.category) ||
      !sameTexts(a.categories, b.categories) || !sameText(a.categoryNameForPrinting, b.categoryNameForPrinting) ||
      !sameTexts(a.cookingPlaces, b.cookingPlaces) || !sameText(a.description, b.description) ||
      !sameValue(a.availableMap, b.availableMap) || a.restrictedQuantity != b.restrictedQuantity ||
      !sameValue(a.quantityAvailableMap, b.quantityAvailableMap) ||
      !sameValue(a.expiryBatchesPerOrganization, b.expiryBatchesPerOrganization) ||
      !sameText(a.fullDescription, b.fullDescription) || !sameNumber(a.price, b.price) ||
      !sameNumberMap(a.costsPerOrganization, b.costsPerOrganization) ||
      !sameNumberMap(a.pricesPerOrganization, b.pricesPerOrganization) ||
      a.ignoreMarkCheckError != b.ignoreMarkCheckError || !sameText(a.imageLink, b.imageLink) ||
      !sameTexts(a.tags, b.tags) || !sameNumber(a.weight, b.weight) || !sameNumber(a.kcalTotal, b.kcalTotal) ||
      !sameKcal(a.kcalDetails, b.kcalDetails) || !sameFlag(a.hidden, b.hidden) ||
      !sameOptionalTexts(a.modifiersAvailable, b.modifiersAvailable) || !sameFlag(a.preorder, b.preorder) ||
      !sameNumber(a.preorderHours, b.preorderHours) || a.cannotBeOrderedInDelivery != b.cannotBeOrderedInDelivery ||
      a.discountsNotApplicable != b.discountsNotApplicable || !sameTexts(a.canMakeUpsales, b.canMakeUpsales) ||
      !sameText(a.constructorId, b.constructorId) || !sameText(a.realId, b.realId) || a.alcohol != b.alcohol ||
      a.alcoholLight != b.alcoholLight || a.alcoholKran != b.alcoholKran ||
      !sameTexts(a.organizations, b.organizations) || !sameTexts(a.roles, b.roles) ||
      !sameNumber(a.cookingTime, b.cookingTime) || !sameNumber(a.cookingTimeMultiplier, b.cookingTimeMultiplier) ||
      !sameText(a.fiscPrefix, b.fiscPrefix) || a.needCheckMark != b.needCheckMark ||
      a.checkMarkByGtin != b.checkMarkByGtin || a.sellByWeight != b.sellByWeight || a.sellByParts != b.sellByParts ||
      !sameNumber(a.orderInKassa, b.orderInKassa) || a.selected != b.selected ||
      !sameNumber(a.selectedQuantity, b.selectedQuantity) || !sameText(a.productComments, b.productComments) ||
      a.giftCertificate != b.giftCertificate || !sameText(a.recipe, b.recipe) ||
      !sameText(a.recipeComments, b.recipeComments) || a.sentToKitchen != b.sentToKitchen ||
      !sameNumber(a.consumeUntil, b.consumeUntil) || !sameText(a.holdingTemperature, b.holdingTemperature) ||
      !sameNumber(a.servingNumber, b.servingNumber) || !sameNumber(a.tablePersonNumber, b.tablePersonNumber) ||
      !sameNumber(a.fiscalGroupNumber, b.fiscalGroupNumber) || !sameText(a.businessUnitId, b.businessUnitId) ||
      !sameNumber(a.fiscalReturnAmount, b.fiscalReturnAmount) ||
      !sameKeyedNumber(a.fiscalReturnQuantity, b.fiscalReturnQuantity))
    return false;
  // For these two fields an absent value is written as an empty list, so it equals an empty array
  // and not a null.
  static const Json emptyList = Json::array();
  if (!sameValue(a.ingredients, b.ingredients, emptyList) || !sameValue(a.preparations, b.preparations, emptyList))
    return false;
  if (a.modifiers.size() != b.modifiers.size()) return false;
  for (std::size_t i = 0; i < a.modifiers.size(); ++i)
    if (!sameGroup(*a.modifiers[i], *b.modifiers[i], options)) return false;
  if (!sameDiscounts(a.discountsAvailable, b.discountsAvailable) ||
      !sameDiscount(a.appliedDiscount.get(), b.appliedDiscount.get()))
    return false;
  // An absent list of applied discounts differs from an empty one.
  if (a.appliedDiscounts.has_value() != b.appliedDiscounts.has_value()) return false;
  if (a.appliedDiscounts && !sameDiscounts(*a.appliedDiscounts, *b.appliedDiscounts, Applied::asOnePart)) return false;
  // The JSON of the certificates is built only when both are present and are not already equal.
  if (a.giftCertificatePurchase != b.giftCertificatePurchase &&
      (!a.giftCertificatePurchase || !b.giftCertificatePurchase ||
       !writesSameText(a.giftCertificatePurchase->toJson(), b.giftCertificatePurchase->toJson())))
    return false;
  return true;
}

}  // namespace

bool _sameFiscalPartForm(const s::Product& a, const s::Product& b) { return samePartForm(a, b, OptionFields::all); }

// Joins the parts of each line under its base id. Lines "a" with 2 units and "a:fiscal:2" with 1
// unit become one line "a" with 3 units if their forms match; otherwise the second stays as
// "a:part:2". The first passes find the groups and the last one rebuilds the list, keeping the
// order of the lines that remain.
void _coalesceFiscalParts(s::Check& check) {
  const auto& source = items(check.productsOrdered);
  // Most checks asked have nothing to merge: they are told without copying an id.
  if (std::none_of(source.begin(), source.end(), [](const auto& line) {
        return (line->uniqueIdInCheck && line->uniqueIdInCheck->contains(kFiscal)) || hasOptionsSplitByCents(*line);
      }))
    return;
  // Each line's base id (its own id unless it is a fiscal part) and whether
  // its options of one kind are merged even though it is no fiscal part.
  std::vector<QString> bases;
  std::vector<char> splitOptions(source.size(), 0);
  std::vector<char> fiscalPart(source.size(), 0);
  bases.reserve(source.size());
  for (std::size_t i = 0; i < source.size(); ++i) {
    const auto& line = source[i];
    bases.push_back(line->uniqueIdInCheck.value_or(QString()));
    if (const qsizetype at = line->uniqueIdInCheck ? line->uniqueIdInCheck->indexOf(kFiscal) : -1; at >= 0) {
      // Cuts at the first marker only, so "a:discount:2:fiscal:1" has the base "a:discount:2" and
      // is not mixed with the parts of "a".
      bases.back().truncate(at);
      fiscalPart[i] = 1;
    } else if (hasOptionsSplitByCents(*line)) {
      splitOptions[i] = 1;
    }
  }
  // The lines by base id: the place of each line's group, whether the group
  // holds a fiscal part, and its leader. The ids are short texts of a check,
  // hashed by their code units.
  std::unordered_map<std::u16string_view, std::size_t> groupOf;
  groupOf.reserve(source.size());
  std::vector<std::size_t> groupAt(source.size());
  std::vector<char> groupMerges;
  for (std::size_t i = 0; i < source.size(); ++i) {
    // The key only views the text held in `bases`, so that vector and its strings must not change
    // while `groupOf` is in use.
    const std::u16string_view key(reinterpret_cast<const char16_t*>(bases[i].utf16()), std::size_t(bases[i].size()));
    // A new base takes the next free group number, so groups are numbered by first appearance.
    const auto [it, added] = groupOf.try_emplace(key, groupMerges.size());
    if (added) groupMerges.push_back(0);
    groupAt[i] = it->second;
    // A fiscal part may come after the plain line of its group, so this pass must finish before
    // any line is judged below.
    if (fiscalPart[i]) groupMerges[it->second] = 1;
  }
  // A leader stays null until the first line of a merging group is reached, and for good in a
  // group that does not merge.
  std::vector<std::shared_ptr<s::Product>> leaders(groupMerges.size());

  decltype(check.productsOrdered) lines;
  lines.reserve(source.size());
  for (std::size_t i = 0; i < source.size(); ++i) {
    const auto& line = source[i];
    const QString& base = bases[i];
    // Without a fiscal part in the group, lines are not joined even if they share an id. The
    // record itself is kept, or a copy when its options must be merged.
    if (!groupMerges[groupAt[i]]) {
      if (!splitOptions[i]) {
        lines.push_back(line);
        continue;
      }
      auto whole = line->makeRepricingCopy();
      mergeOptions(*whole);
      lines.push_back(whole);
      continue;
    }
    auto& leader = leaders[groupAt[i]];
    // A part without options of one kind merges none: the leader's options,
    // merged, differ from its own only in their discounted prices, so it is
    // compared as it is and copied only when it stays a line of its own.
    if (leader && !hasOptionsSplitByCents(*line) && samePartForm(*leader, *line, OptionFields::withoutDiscountedPrice)) {
      auto& into = *leader;
      // The comparison ignores the line's quantity and codes, so the growing leader can still be
      // matched against later parts.
      setQuantity(into, numOr(into.quantity, 0) + numOr(line->quantity, 0));
      // Codes are added in the order the parts stand in the check, the same order in which their
      // units are added.
      appendCodes(into, *line);
      continue;
    }
    // Merging options changes them in place, so it is done on a copy and the check's own record
    // stays as it was.
    auto copy = line->makeRepricingCopy();
    mergeOptions(*copy);
    if (!leader) {
      // The leader takes the bare base id even when it came with a fiscal suffix itself.
      copy->uniqueIdInCheck = base;
      leader = copy;
      lines.push_back(copy);
      continue;
    }
    // Reached also by parts whose options had to be merged first. Both sides have been through
    // that merge, so the full comparison is not upset by discounted option prices. Parts are
    // compared with the leader alone: two that differ from it stay separate even if they match
    // each other.
    if (_sameFiscalPartForm(*leader, *copy)) {
      auto& into = *leader;
      setQuantity(into, numOr(into.quantity, 0) + numOr(copy->quantity, 0));
      appendCodes(into, *copy);
      continue;
    }
    // Without the marker, a later call no longer takes this line for a fiscal part and does not
    // try to join it again.
    copy->uniqueIdInCheck = QString(line->uniqueIdInCheck.value_or(QString())).replace(kFiscal, QStringLiteral(":part:"));
    coverWholeLine(*copy);
    lines.push_back(copy);
  }
  // Done after the loop, when each leader has its full quantity: a leader of 2 units that took in
  // 1 more gets discounts covering 3.
  for (const auto& leader : leaders)
    if (leader) coverWholeLine(*leader);
  // `source` refers to the check's own list, so the list is replaced only when nothing reads it
  // any more.
  check.productsOrdered = std::move(lines);
}

}  // namespace zelmora::pricing
