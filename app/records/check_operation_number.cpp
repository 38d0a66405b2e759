/*
 * Steps the counter stored in the check itself: a check without a number gets 1, one at 7 gets 8.
 */
#include "records/check_operation_number.h"

#include "records/check.h"

namespace zelmora::sales {

Number raiseCheckOperationNumber(Check& check) {
  const qint64 next = (check.checkOperationNumber ? check.checkOperationNumber->toInt() : 0) + 1;
  check.checkOperationNumber = Number(next);
  return *check.checkOperationNumber;
}

}  // namespace zelmora::sales
