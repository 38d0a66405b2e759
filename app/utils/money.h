#pragma once
// The money helpers. Amounts in records are decimal currency units (doubles);
// whatever reaches a fiscal register is whole cents in 64-bit integers,
// rounded half away from zero. Nothing else in the app rounds money.
//
// Products of cents that may leave the 64-bit range are formed in 128 bits
// and refused (nullopt) when the result does not fit back.

#include <QtGlobal>

#include <optional>
#include <vector>

namespace zelmora::money {

// Half away from zero; nullopt when the value is not finite or does not fit.
std::optional<qint64> roundHalfAwayFromZero(double value);
// Currency units to cents: round(units * 100).
std::optional<qint64> toCents(double units);
inline double centsToUnits(qint64 cents) { return double(cents) / 100.0; }
// Rounds an amount to whole cents and back: round(units * 100) / 100.
double roundToCents(double units);
// Rounds to a whole number of units, half away from zero, kept as a double
// (the value may lie beyond the 64-bit range; non-finite values pass through).
double roundToWholeUnits(double units);
// To cents after adding 1e-10 to the cent count, so that a value a double
// holds just below a half cent rounds up (1.005 → 1.01) and an exact negative
// half moves towards zero (-0.125 → -0.12); never a negative zero. The
// rounding of incoming-shipment amounts.
double roundToCentsNudged(double units);

// 64-bit cent arithmetic checked through 128 bits.
std::optional<qint64> checkedAdd(qint64 a, qint64 b);
std::optional<qint64> checkedMul(qint64 a, qint64 b);
// Sum of a list of cents; nullopt on overflow.
std::optional<qint64> checkedSum(const std::vector<qint64>& values);
// (a * b) / c truncated towards zero, with a 128-bit product; c must not be 0.
std::optional<qint64> mulDiv(qint64 a, qint64 b, qint64 c);
// The non-negative remainder of a by a positive b.
qint64 floorMod(qint64 a, qint64 b);
// a divided by a positive b, rounded towards negative infinity (pairs with floorMod).
qint64 floorDiv(qint64 a, qint64 b);

// Largest-remainder spread of `amount` cents over `weights`: each share is the
// truncated proportional part and the cents left over go one each to the
// largest remainders, ties to the earlier weight. All-zero weights count as
// equal. A zero amount gives zeros (even for no weights).
enum class AllocationError {
  none,
  negative,   // the amount or a weight is below zero
  noWeights,  // a positive amount and no weight to carry it
  tooLarge,   // a weight times the amount, or the sum of weights, leaves 64 bits
};
struct Allocation {
  std::vector<qint64> shares;
  AllocationError error = AllocationError::none;
};
Allocation allocateLargestRemainder(qint64 amount, const std::vector<qint64>& weights);

}  // namespace zelmora::money
