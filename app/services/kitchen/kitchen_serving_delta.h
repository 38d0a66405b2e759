#pragma once
// What changed in a check (or one serving) since it was made editable again:
// the lines to print under the add heading and those under the cancel
// heading. Lines are the same line when their `uniqueIdInCheck` matches, and
// unchanged when their JSON text, without the quantity and the kitchen and
// seating fields, is equal.

#include "records/product.h"
#include "records/sales_fwd.h"

#include <QString>

namespace zelmora::kitchen {

struct KitchenServingDelta {
  sales::ProductList toAdd;
  sales::ProductList toCancel;

  bool isEmpty() const { return toAdd.empty() && toCancel.empty(); }
};

// The difference between the lines before (the snapshot) and after.
KitchenServingDelta buildKitchenDelta(const sales::ProductList& before, const sales::ProductList& after);

// Quick mode: the snapshot against all the check's lines; empty without a snapshot.
KitchenServingDelta buildQuickKitchenDelta(const sales::Check* check, const sales::ProductList* snapshot);
// One serving: the snapshot against the check's lines of that serving; empty
// without a snapshot or a check.
KitchenServingDelta buildKitchenServingDelta(const sales::Check* check, const sales::Number& servingNumber,
                                             const sales::ProductList* snapshot);

// The text two lines are compared by.
QString kitchenComparisonText(const sales::Product& line);

}  // namespace zelmora::kitchen
