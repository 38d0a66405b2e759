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

// `merged` is `originals` as the merge of fiscal parts left them: its own
// copies of the parts it merged and the other lines themselves, which are
// copied here, so that every line is a record of its own.
inline void copyLinesTheMergeKept(sales::ProductList& merged, const sales::ProductList& originals) {
  std::vector<const sales::Product*> own;
  own.reserve(originals.size());
  for (const auto& line : originals) own.push_back(line.get());
  std::sort(own.begin(), own.end());
  for (auto& line : merged)
    if (std::binary_search(own.begin(), own.end(), line.get())) line = line->makeRepricingCopy();
}

// What repricingCopy followed by the merge of fiscal parts gives, with the
// parts merged from the check's own records, so no line is copied twice.
inline std::shared_ptr<sales::Check> mergedRepricingCopy(sales::Check& check) {
  auto copy = copyWithoutLines(check);
  copy->productsOrdered = check.productsOrdered;
  _coalesceFiscalParts(*copy);
  copyLinesTheMergeKept(copy->productsOrdered, check.productsOrdered);
  return copy;
}

}  // namespace zelmora::pricing::detail
