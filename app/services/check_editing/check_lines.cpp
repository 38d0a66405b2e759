/*
 * Decides whether two check lines are the same dish and uses that to replace, merge or append a
 * line, and to describe the change as JSON. The diff is computed against the check as it was
 * before the line went in, so it must be built before that check is modified. Sorted option texts
 * serve both the comparison and the diff, which makes the order of modifiers irrelevant. New lines
 * get their prices and automated discount from the pricing engine. Lines and discounts are shared
 * records, so edits in place are seen by every holder.
 */
#include "services/check_editing/check_lines.h"

#include "services/pricing/pricing_engine.h"

#include "records/check.h"
#include "records/discount.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/product.h"
#include "utils/number_text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace zelmora::check_editing {

namespace s = zelmora::sales;

namespace {

Json numberJson(const std::optional<s::Number>& n) { return n ? n->toJson() : Json(nullptr); }

Json textJson(const std::optional<QString>& t) { return t ? Json(u8(*t)) : Json(nullptr); }

// Looks at the first code alone; an empty list or a null first code answers none, even if a later
// code has a keg.
std::optional<QString> firstKegId(const s::Product& line) {
  if (line.kmCodesObjects.empty() || !line.kmCodesObjects.front()) return std::nullopt;
  return line.kmCodesObjects.front()->kegId;
}

// A discount with quantity 0 counts as no discount, so the diff does not report it as a change.
std::optional<QString> discountIdWithQuantity(const s::Product* line) {
  if (!line || !line->appliedDiscount) return std::nullopt;
  if (!(line->appliedDiscount->appliedQuantity.toDouble() > 0)) return std::nullopt;
  return line->appliedDiscount->id;
}

Json discountsJson(const std::optional<s::DiscountList>& list) {
  return list ? s::discountListToJson(*list) : Json(nullptr);
}

// Kegs are compared when the incoming line is `alcoholKran`, so portions from different kegs stay
// on separate lines. Serving and guest must match too, where absent equals absent.
bool identical(const s::Product& existing, const s::Product& line) {
  if (existing.realId != line.realId) return false;
  if (line.alcoholKran && firstKegId(existing) != firstKegId(line)) return false;
  if (existing.servingNumber != line.servingNumber) return false;
  if (existing.tablePersonNumber != line.tablePersonNumber) return false;
  return checkIfModifiersAndDiscountsAreSame(existing, line);
}

// Adds the incoming line's quantities to the existing one: 2 and 1 become 3. Discounts are matched
// by id, and one that only the incoming line holds is not added; the caller has already compared
// the selections.
void mergeInto(s::Product& existing, const s::Product& line) {
  existing.setQuantity(s::quantityNumber(valueOr0(existing.quantity) + valueOr0(line.quantity)));
  if (existing.appliedDiscounts) {
    for (const auto& d : *existing.appliedDiscounts) {
      if (!d) continue;
      if (line.appliedDiscounts) {
        for (const auto& n : *line.appliedDiscounts) {
          if (n && n->id == d->id) {
            d->appliedQuantity = s::quantityNumber(d->appliedQuantity.toDouble() + n->appliedQuantity.toDouble());
            break;
          }
        }
      }
      // These amounts were stored for the quantity before the merge, so they are dropped instead
      // of being kept beside the new one.
      d->appliedProductQuantity.reset();
      d->appliedTotalCents.reset();
    }
  }
  for (const auto& code : line.kmCodesObjects) {
    if (!code) continue;
    // Compares the code pointers, not their contents. A code already held is skipped unless it has
    // a keg id; a keg code is appended again, so the list gains an entry with each merge.
    const bool held = std::any_of(existing.kmCodesObjects.begin(), existing.kmCodesObjects.end(),
                                  [&](const auto& c) { return c == code; });
    if (held && !code->kegId) continue;
    existing.kmCodesObjects.push_back(code);
  }
}

}  // namespace

// Options with no quantity or 0 are left out, so an untouched option equals a missing one. The
// quantity is part of the text, which makes "Milk:Oat:1" and "Milk:Oat:2" different entries.
QStringList optionList(const s::Product& line) {
  QStringList out;
  for (const auto& group : line.modifiers) {
    if (!group) continue;
    for (const auto& option : group->options) {
      if (!option || !(valueOr0(option->appliedQuantity) > 0)) continue;
      out.push_back(group->name + u':' + option->name + u':' + qs(jsonText(option->appliedQuantity->toJson())));
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

QString signatureQuantityText(const std::optional<s::Number>& quantity) {
  const double q = valueOr0(quantity);
  // The limit lies just under 2^53, where a double still holds every whole number exactly, so the
  // cast loses nothing: 2.0 gives "2", while 1.5 goes to the general formatter.
  if (std::isfinite(q) && std::trunc(q) == q && std::fabs(q) < 9.0e15) return QString::number(qint64(q));
  return numberText(q);
}

// Unlike `optionList`, this keeps options with quantity 0, and a group without options gives
// "m1[]". Sorting works on collected pointers, so the line's own order stays as it was.
QString buildModifierSignature(const std::vector<std::shared_ptr<s::Modifier>>& modifiers) {
  std::vector<const s::Modifier*> groups;
  for (const auto& m : modifiers)
    if (m) groups.push_back(m.get());
  if (groups.empty()) return QStringLiteral("m:0");
  std::stable_sort(groups.begin(), groups.end(), [](auto* a, auto* b) { return a->realId < b->realId; });
  QStringList parts;
  for (const auto* group : groups) {
    std::vector<const s::ModifierOption*> options;
    for (const auto& o : group->options)
      if (o) options.push_back(o.get());
    std::stable_sort(options.begin(), options.end(), [](auto* a, auto* b) { return a->name < b->name; });
    QStringList texts;
    for (const auto* o : options) texts.push_back(o->name + u'=' + signatureQuantityText(o->appliedQuantity));
    parts.push_back(group->realId + u'[' + texts.join(u',') + u']');
  }
  return parts.join(u';');
}

// Does not compare `realId`; callers check that themselves. Gift certificates never match, so each
// one keeps its own line.
bool checkIfModifiersAndDiscountsAreSame(const s::Product& a, const s::Product& b) {
  if (a.ignoreMarkCheckError != b.ignoreMarkCheckError) return false;
  if (a.isGiftCertificate() || b.isGiftCertificate()) return false;
  if (a.sentToKitchen != b.sentToKitchen) return false;
  if (a.uniqueIdInCheck != b.uniqueIdInCheck) return false;
  if (!s::Discount::sameSelection(a.appliedDiscounts, b.appliedDiscounts)) return false;
  const auto idOf = [](const s::Product& p) { return p.appliedDiscount ? p.appliedDiscount->id : std::nullopt; };
  const auto quantityOf = [](const s::Product& p) {
    return p.appliedDiscount ? std::optional<s::Number>(p.appliedDiscount->appliedQuantity) : std::nullopt;
  };
  if (idOf(a) != idOf(b) || quantityOf(a) != quantityOf(b)) return false;
  if (a.constructorId != b.constructorId) return false;
  return optionList(a) == optionList(b);
}

// `line` must not be null. An id that is not found in the check does not force an append: the
// search for an identical line still follows.
LinePtr putLineIntoCheck(s::Check& check, const LinePtr& line, const std::optional<QString>& uniqueIdInCheck) {
  if (!line->quantity || line->quantity->toDouble() == 0) line->setQuantity(s::Number(qint64(1)));
  auto& lines = check.productsOrdered;
  if (uniqueIdInCheck) {
    for (auto& existing : lines) {
      if (existing && existing->uniqueIdInCheck == uniqueIdInCheck) {
        line->uniqueIdInCheck = uniqueIdInCheck;
        // Swaps the pointer in the slot, so the line keeps its position and the old record is left
        // unmodified.
        existing = line;
        return line;
      }
    }
  }
  for (const auto& existing : lines) {
    if (existing && identical(*existing, *line)) {
      mergeInto(*existing, *line);
      return existing;
    }
  }
  // Set only after the search above, which compares the id the line arrived with. An absent
  // parameter clears that id.
  line->uniqueIdInCheck = uniqueIdInCheck;
  lines.push_back(line);
  return line;
}

Json generateProductDiff(const s::Check& checkBefore, const s::Product& line,
                         const std::optional<QString>& uniqueIdInCheck, const std::optional<s::Number>& selectedServing,
                         const std::optional<s::Number>& selectedTablePerson) {
  const auto serving = line.servingNumber ? line.servingNumber : selectedServing;
  const auto person = line.tablePersonNumber ? line.tablePersonNumber : selectedTablePerson;

  const s::Product* existing = nullptr;
  for (const auto& candidate : checkBefore.productsOrdered) {
    if (!candidate) continue;
    // With an id nothing else is compared. Without one the match resembles that of a merge, but
    // uses the substituted serving and guest and ignores kegs.
    if (uniqueIdInCheck) {
      if (candidate->uniqueIdInCheck == uniqueIdInCheck) {
        existing = candidate.get();
        break;
      }
    } else if (candidate->servingNumber == serving && candidate->tablePersonNumber == person &&
               candidate->realId == line.realId && checkIfModifiersAndDiscountsAreSame(*candidate, line)) {
      existing = candidate.get();
      break;
    }
  }

  Json diff = Json::object();
  diff["realId"] = textJson(line.realId);
  if (uniqueIdInCheck) diff["uniqueIdInCheck"] = u8(*uniqueIdInCheck);
  diff["servingNumber"] = numberJson(serving);
  diff["tablePersonNumber"] = numberJson(person);

  const double before = existing ? valueOr0(existing->quantity) : 0.0;
  double after = valueOr0(line.quantity);
  // With an id the line's quantity replaces the old one, otherwise it is added. For 2 before and a
  // line of 1, the id case gives delta -1 and after 1; the other gives delta 1 and after 3.
  if (existing && !uniqueIdInCheck) after += before;
  if (after != before) {
    diff["quantityDelta"] = s::quantityNumber(after - before).toJson();
    diff["quantityBefore"] = s::quantityNumber(before).toJson();
    diff["quantityAfter"] = s::quantityNumber(after).toJson();
  }

  const auto from = discountIdWithQuantity(existing);
  const auto to = discountIdWithQuantity(&line);
  if (from != to) diff["discountChanged"] = Json{{"from", textJson(from)}, {"to", textJson(to)}};
  const std::optional<s::DiscountList> none;
  const auto& beforeList = existing ? existing->appliedDiscounts : none;
  // Writes the same key as the single-discount comparison above, so when both differ the full
  // lists win.
  if (!s::Discount::sameSelection(beforeList, line.appliedDiscounts))
    diff["discountChanged"] = Json{{"from", discountsJson(beforeList)}, {"to", discountsJson(line.appliedDiscounts)}};

  const QStringList optionsBefore = existing ? optionList(*existing) : QStringList{};
  const QStringList optionsAfter = optionList(line);
  if (optionsBefore != optionsAfter) {
    const auto listJson = [](const QStringList& l) {
      Json out = Json::array();
      for (const auto& t : l) out.push_back(u8(t));
      return out;
    };
    // A changed quantity appears as one removed and one added text. Repeats are listed once, so
    // dropping one of two equal options leaves both lists empty and shows only in "before" and
    // "after".
    QStringList added, removed;
    for (const auto& t : optionsAfter)
      if (!optionsBefore.contains(t) && !added.contains(t)) added.push_back(t);
    for (const auto& t : optionsBefore)
      if (!optionsAfter.contains(t) && !removed.contains(t)) removed.push_back(t);
    diff["modifiersChanged"] = Json{{"added", listJson(added)},
                                    {"removed", listJson(removed)},
                                    {"before", listJson(optionsBefore)},
                                    {"after", listJson(optionsAfter)}};
  }
  return diff;
}

void refreshProductDataAndPrices(const pricing::PricingEngine& engine, const s::Check& check, const LinePtr& line,
                                 const std::optional<s::Number>& selectedServing,
                                 const std::optional<s::Number>& selectedTablePerson) {
  // Overwrites even with an absent selection. These fields are set before pricing, so the engine
  // receives the line with its final serving, guest and group.
  line->servingNumber = selectedServing;
  line->tablePersonNumber = selectedTablePerson;
  // The first group of the line's business unit wins; with no match the line keeps its fiscal
  // group number.
  for (const auto& group : check.fiscalGroups) {
    if (group && group->businessUnitId == line->businessUnitId) {
      line->fiscalGroupNumber = group->fiscalGroupNumber;
      break;
    }
  }
  line->price = s::Number(engine.getProductPriceWithoutDiscount(*line));
  line->priceWithDiscounts = s::Number(engine.getProductPriceWithDiscount(line, check));
  for (const auto& group : line->modifiers) {
    if (!group) continue;
    for (const auto& option : group->options)
      if (option) option->addPriceWithDiscounts = s::Number(engine.getModifierOptionPriceWithDiscount(line, option, &check));
  }
}

void applyAutomatedDiscounts(const pricing::PricingEngine& engine, const std::vector<std::shared_ptr<s::Discount>>& cachedDiscounts,
                             s::Product& line) {
  for (const auto& d : cachedDiscounts) {
    if (!d || !d->automated.value_or(false) || !d->available.value_or(false) || d->type == u"check_percentage") continue;
    if (!engine.isDiscountAssignedToProduct(line, d->id)) continue;
    // Also ends the choice: once a discount is applied with quantity 1, later candidates stop
    // here, so the first match in list order wins. An existing discount with quantity 0 is
    // replaced.
    if (line.appliedDiscount && line.appliedDiscount->appliedQuantity.toDouble() != 0) continue;
    // A copy, because setting the quantity on the cached record would change it for every other
    // user of the list.
    auto copy = d->makeCopy();
    copy->appliedQuantity = s::Number(qint64(1));
    line.appliedDiscount = copy;
  }
}

}  // namespace zelmora::check_editing
