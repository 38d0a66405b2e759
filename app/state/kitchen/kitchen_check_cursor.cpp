/*
 * Reduces a check to a date and an id and orders two such pairs, the order that sorting, window
 * anchors and history paging rest on.
 */
#include "state/kitchen/kitchen_check_cursor.h"

#include "records/check.h"

namespace zelmora {

DateTime KitchenCheckCursor::sortDate(const sales::Check& check) {
  const DateTime* printed = nullptr;
  // Lines printed at 12:05 and 12:40 give 12:40, even if the kitchen sort time is later; null
  // records and unprinted lines are passed over.
  for (const auto& t : check.productsDateTimes) {
    if (t && t->productPrintedDateTime && (!printed || *t->productPrintedDateTime > *printed)) {
      printed = &*t->productPrintedDateTime;
    }
  }
  if (printed) return *printed;
  for (const auto* candidate : {&check.kitchenSortDateTime, &check.sentToKitchenDateTime,
                                &check.precheckPrintedDateTime, &check.closedDateTime, &check.createdDateTime}) {
    if (*candidate) return **candidate;
  }
  return DateTime::fromMicrosecondsSinceEpoch(0, false);
}

KitchenCheckCursor KitchenCheckCursor::fromCheck(const sales::Check& check) {
  return KitchenCheckCursor{sortDate(check), check.id ? *check.id : check.checkTechnicalName};
}

int KitchenCheckCursor::compareTo(const KitchenCheckCursor& other) const {
  // Later first, then the greater id first (code units, as the cloud compares).
  if (dateTime != other.dateTime) return dateTime > other.dateTime ? -1 : 1;
  const int byId = QString::compare(checkId, other.checkId, Qt::CaseSensitive);
  // Checks of one instant tie only when their ids match too.
  if (byId == 0) return 0;
  return byId > 0 ? -1 : 1;
}

}  // namespace zelmora
