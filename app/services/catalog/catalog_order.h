#pragma once
// The menu's order ("kassa order") shared by products and categories: items
// with `orderInKassa` first, by that number, then by name; the others by
// name. Names compare by UTF-16 code units.

#include "records/number.h"

#include <QString>

#include <optional>

namespace zelmora::catalog {

inline bool kassaLess(const std::optional<sales::Number>& orderA, const QString& nameA,
                      const std::optional<sales::Number>& orderB, const QString& nameB) {
  if (orderA && orderB) {
    const double a = orderA->toDouble();
    const double b = orderB->toDouble();
    if (a != b) return a < b;
    return nameA < nameB;
  }
  if (orderA) return true;
  if (orderB) return false;
  return nameA < nameB;
}

}  // namespace zelmora::catalog
