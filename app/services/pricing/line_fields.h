#pragma once
// Writers of the line fields that the engine touches in several places.
// Internal to the pricing engine.

#include "services/pricing/record_access.h"

#include "records/check.h"
#include "records/product.h"

#include <cmath>
#include <memory>
#include <utility>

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

// A copy of the check whose lines are to be re-priced and handed back: as
// makeCopy, but its lines are copied by makeRepricingCopy. The check is
// copied while its lines are held aside, so they are copied once.
inline std::shared_ptr<sales::Check> repricingCopy(sales::Check& check) {
  sales::ProductList lines;
  std::swap(lines, check.productsOrdered);
  struct PutBack {
    sales::ProductList& lines;
    sales::ProductList& into;
    ~PutBack() { std::swap(lines, into); }
  };
  std::shared_ptr<sales::Check> copy;
  {
    const PutBack putBack{lines, check.productsOrdered};
    copy = check.makeCopy();
  }
  copy->productsOrdered.reserve(check.productsOrdered.size());
  for (const auto& line : check.productsOrdered) copy->productsOrdered.push_back(line->makeRepricingCopy());
  return copy;
}

}  // namespace zelmora::pricing::detail
