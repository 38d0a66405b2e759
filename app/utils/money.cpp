#include "utils/money.h"

#include <cmath>

namespace zelmora::money {

std::optional<qint64> roundHalfAwayFromZero(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double r = std::round(value);  // std::round rounds halves away from zero
  if (r >= 9223372036854775808.0 || r < -9223372036854775808.0) return std::nullopt;
  return qint64(r);
}

std::optional<qint64> toCents(double units) { return roundHalfAwayFromZero(units * 100.0); }

double roundToCents(double units) {
  const auto cents = toCents(units);
  return cents ? centsToUnits(*cents) : units;
}

}  // namespace zelmora::money
