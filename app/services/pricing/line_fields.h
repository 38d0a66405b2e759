#pragma once
// Writers of the line fields that the engine touches in several places.
// Internal to the pricing engine.

#include "services/pricing/record_access.h"

#include "records/product.h"

#include <cmath>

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

}  // namespace zelmora::pricing::detail
