#pragma once
// The position of one check in the kitchen order: its sort date and its id.
// Kitchen lists stand newest first; equal dates put the greater id first.

#include "records/sales_fwd.h"
#include "utils/date_time.h"

#include <QString>

namespace zelmora {

class KitchenCheckCursor {
 public:
  DateTime dateTime;
  QString checkId;

  // The latest print time of the check's kitchen lines, else the first present
  // of its kitchen sort, send, bill, closing and creation times, else the epoch.
  static DateTime sortDate(const sales::Check& check);
  // checkId: the check's "_id", or its technical name when it has none.
  static KitchenCheckCursor fromCheck(const sales::Check& check);

  // Negative when this check stands before `other`; 0 when both fields are equal.
  int compareTo(const KitchenCheckCursor& other) const;
  bool standsBefore(const KitchenCheckCursor& other) const { return compareTo(other) < 0; }

  friend bool operator==(const KitchenCheckCursor& a, const KitchenCheckCursor& b) {
    return a.dateTime == b.dateTime && a.checkId == b.checkId;
  }
};

}  // namespace zelmora
