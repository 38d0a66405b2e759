/*
 * Unwraps the results of the money helpers into plain integers and turns each failure into a
 * refusal with a user text, so callers need no error checks of their own.
 */
#include "services/pricing/fiscal_cents.h"

#include "services/pricing/pricing_error.h"
#include "utils/money.h"

namespace zelmora::pricing {

std::vector<qint64> allocateFiscalCents(qint64 amount, const std::vector<qint64>& weights) {
  auto result = money::allocateLargestRemainder(amount, weights);
  switch (result.error) {
    case money::AllocationError::none:
      return std::move(result.shares);
    case money::AllocationError::noWeights:
      refuse(texts::noPositions);
    case money::AllocationError::negative:
    case money::AllocationError::tooLarge:
      break;
  }
  refuse(texts::allocationFailed);
}

qint64 centsOf(double units, const char* userTextUtf8) {
  const auto cents = money::toCents(units);
  // Control must not come back from refuse, or the empty result would be dereferenced below.
  if (!cents) refuse(userTextUtf8);
  return *cents;
}

qint64 roundedOf(double value, const char* userTextUtf8) {
  const auto r = money::roundHalfAwayFromZero(value);
  if (!r) refuse(userTextUtf8);
  return *r;
}

}  // namespace zelmora::pricing
