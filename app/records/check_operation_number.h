#pragma once
// A check's operation number: every change recorded for the check raises it
// by one, so that the cloud and other terminals take the changes in order.

#include "records/number.h"

namespace zelmora::sales {

class Check;

// Raises the check's operation number by one (none counts as 0); answers the new number.
Number raiseCheckOperationNumber(Check& check);

}  // namespace zelmora::sales
