#pragma once
// Writers of the line fields that the engine touches in several places.
// Internal to the pricing engine.

#include "services/pricing/line_parts.h"
#include "services/pricing/record_access.h"

#include "records/check.h"
#include "records/product.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace zelmora::pricing::detail {

using sales::quantityNumber;

inline void setQuantity(sales::Product& line, double value) { line.setQuantity(value); }

template <class L>
L subList(const L& list, double from, double to) {
  L out;
  for (qint64 i = qint64(from); i < qint64(to) && i < qint64(list.size()); ++i) out.push_back(list[i]);
  return out;
}

// The marking codes of units [from, to) of `source`, whichever lists are not empty.
inline void takeCodeRange(sales::Product& part, const sales::Product& source, double from, double to) {
  if (!items(source.kmCodes).empty()) part.kmCodes = subList(items(source.kmCodes), from, to);
  if (!items(source.kmCodesObjects).empty())
    part.kmCodesObjects = subList(items(source.kmCodesObjects), from, to);
}

inline void appendCodes(sales::Product& into, const sales::Product& from) {
  auto codes = items(into.kmCodes);
  for (const auto& c : items(from.kmCodes)) codes.push_back(c);
  into.kmCodes = codes;
  auto objects = items(into.kmCodesObjects);
  for (const auto& c : items(from.kmCodesObjects)) objects.push_back(c);
  into.kmCodesObjects = objects;
}

// A copy of the check without its lines, which are held aside while it is copied.
inline std::shared_ptr<sales::Check> copyWithoutLines(sales::Check& check) {
  sales::ProductList lines;
  std::swap(lines, check.productsOrdered);
  struct PutBack {
    sales::ProductList& lines;
    sales::ProductList& into;
    ~PutBack() { std::swap(lines, into); }
  } putBack{lines, check.productsOrdered};
  return check.makeCopy();
}

// A copy of the check whose lines are to be re-priced and handed back: as
// makeCopy, but its lines are copied by makeRepricingCopy, once each.
inline std::shared_ptr<sales::Check> repricingCopy(sales::Check& check) {
  auto copy = copyWithoutLines(check);
  copy->productsOrdered.reserve(check.productsOrdered.size());
  for (const auto& line : check.productsOrdered) copy->productsOrdered.push_back(line->makeRepricingCopy());
  return copy;
}

// The values of line records that the check alone holds, kept while those
// records are re-priced in place of copies of them, and written back into
// them on a refusal, unless released once what the pricing wrote is kept.
class HeldLineValues {
 public:
  HeldLineValues() = default;
  HeldLineValues(const HeldLineValues&) = delete;
  HeldLineValues& operator=(const HeldLineValues&) = delete;
  ~HeldLineValues() {
    if (!_armed) return;
    for (auto& [record, value] : _lines) *record = std::move(value);
    for (auto& [record, value] : _groups) *record = std::move(value);
    for (auto& [record, value] : _options) *record = std::move(value);
    for (auto& [record, value] : _discounts) *record = std::move(value);
  }

  // Whether nothing but the check's list holds the line and the records of
  // it that pricing writes: nobody else can see them change.
  static bool heldAlone(const std::shared_ptr<sales::Product>& line) {
    if (!line || line.use_count() != 1) return false;
    if (line->appliedDiscount && line->appliedDiscount.use_count() != 1) return false;
    for (const auto& d : items(line->appliedDiscounts))
      if (!d || d.use_count() != 1) return false;
    for (const auto& group : line->modifiers) {
      if (!group || group.use_count() != 1) return false;
      for (const auto& option : group->options)
        if (!option || option.use_count() != 1) return false;
    }
    return true;
  }

  void reserve(std::size_t lines) {
    _lines.reserve(lines);
    _groups.reserve(lines);
    _options.reserve(lines);
    _discounts.reserve(lines * 2);
  }

  void keep(sales::Product& line) {
    _lines.emplace_back(&line, line);
    if (line.appliedDiscount) _discounts.emplace_back(line.appliedDiscount.get(), *line.appliedDiscount);
    for (const auto& d : items(line.appliedDiscounts)) _discounts.emplace_back(d.get(), *d);
    for (const auto& group : line.modifiers) {
      _groups.emplace_back(group.get(), *group);
      for (const auto& option : group->options) _options.emplace_back(option.get(), *option);
    }
  }

  void release() { _armed = false; }

 private:
  std::vector<std::pair<sales::Product*, sales::Product>> _lines;
  std::vector<std::pair<sales::Modifier*, sales::Modifier>> _groups;
  std::vector<std::pair<sales::ModifierOption*, sales::ModifierOption>> _options;
  std::vector<std::pair<sales::Discount*, sales::Discount>> _discounts;
  bool _armed = true;
};

// `merged` is `originals` as the merge of fiscal parts left them: its own
// copies of the parts it merged and the other lines themselves, which are
// copied here, so that every line is a record of its own. With `held`, the
// lines marked in `alone` (by their place in `originals`) are kept as they
// are, their values in `held`.
inline void copyLinesTheMergeKept(sales::ProductList& merged, const sales::ProductList& originals,
                                  HeldLineValues* held = nullptr, const std::vector<char>* alone = nullptr) {
  std::vector<std::pair<const sales::Product*, bool>> own;
  own.reserve(originals.size());
  for (std::size_t i = 0; i < originals.size(); ++i)
    own.emplace_back(originals[i].get(), held && alone && i < alone->size() && (*alone)[i]);
  std::sort(own.begin(), own.end());
  if (held) held->reserve(originals.size());
  for (auto& line : merged) {
    const sales::Product* record = line.get();
    const auto it = std::lower_bound(own.begin(), own.end(), std::make_pair(record, false));
    if (it == own.end() || it->first != record) continue;
    if (it->second)
      held->keep(*line);
    else
      line = line->makeRepricingCopy();
  }
}

// What repricingCopy followed by the merge of fiscal parts gives, with the
// parts merged from the check's own records, so no line is copied twice.
// With `held`, the lines the check alone holds are not copied: their values
// are kept in `held`.
inline std::shared_ptr<sales::Check> mergedRepricingCopy(sales::Check& check, HeldLineValues* held = nullptr) {
  std::vector<char> alone;
  if (held) {
    alone.reserve(check.productsOrdered.size());
    for (const auto& line : check.productsOrdered) alone.push_back(HeldLineValues::heldAlone(line) ? 1 : 0);
  }
  auto copy = copyWithoutLines(check);
  copy->productsOrdered = check.productsOrdered;
  _coalesceFiscalParts(*copy);
  copyLinesTheMergeKept(copy->productsOrdered, check.productsOrdered, held, held ? &alone : nullptr);
  return copy;
}

}  // namespace zelmora::pricing::detail
