#pragma once
// The money helpers. Amounts in records are decimal currency units (doubles);
// whatever reaches a fiscal register is whole cents in 64-bit integers,
// rounded half away from zero. Nothing else in the app rounds money.

#include <QtGlobal>

#include <optional>

namespace zelmora::money {

// Half away from zero; nullopt when the value is not finite or does not fit.
std::optional<qint64> roundHalfAwayFromZero(double value);
// Currency units to cents: round(units * 100).
std::optional<qint64> toCents(double units);
inline double centsToUnits(qint64 cents) { return double(cents) / 100.0; }
// Rounds an amount to whole cents and back: round(units * 100) / 100.
double roundToCents(double units);

}  // namespace zelmora::money
