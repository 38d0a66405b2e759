/*
 * Rounds amounts to cents and does cent arithmetic that reports results outside 64 bits instead of
 * wrapping. Sums and products are formed in i128 and range-checked before they return to qint64.
 * The allocation reports failure through its error field, with the shares left empty, where the
 * other checked helpers give nullopt.
 */
#include "utils/money.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace zelmora::money {

namespace {

__extension__ typedef __int128 i128;  // wide enough for any product of two cent counts

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

std::optional<qint64> narrow(i128 v) {
  if (v > i128(kMax) || v < i128(kMin)) return std::nullopt;
  return qint64(v);
}

}  // namespace

std::optional<qint64> roundHalfAwayFromZero(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double r = std::round(value);  // std::round rounds halves away from zero
  // The bounds are 2^63 and -2^63, both exact as doubles. The upper one is excluded because the
  // largest qint64 is 2^63 - 1; the lower one fits.
  if (r >= 9223372036854775808.0 || r < -9223372036854775808.0) return std::nullopt;
  return qint64(r);
}

std::optional<qint64> toCents(double units) { return roundHalfAwayFromZero(units * 100.0); }

// An amount whose cents don't fit, or that isn't finite, comes back unchanged.
double roundToCents(double units) {
  const auto cents = toCents(units);
  return cents ? centsToUnits(*cents) : units;
}

double roundToWholeUnits(double units) { return std::isfinite(units) ? std::round(units) : units; }

double roundToCentsNudged(double units) {
  const double cents = roundToWholeUnits(units * 100 + 0.0000000001);
  // -0.001 rounds to -0.0 cents, which also compares equal to 0 and so becomes plain 0.0.
  return (cents == 0 ? 0.0 : cents) / 100;
}

std::optional<qint64> checkedAdd(qint64 a, qint64 b) { return narrow(i128(a) + i128(b)); }

std::optional<qint64> checkedMul(qint64 a, qint64 b) { return narrow(i128(a) * i128(b)); }

std::optional<qint64> checkedSum(const std::vector<qint64>& values) {
  i128 sum = 0;
  for (qint64 v : values) {
    sum += v;
    // Checked after each step, so the order matters: kMax, 1, -1 is refused although its full sum
    // would fit.
    if (sum > i128(kMax) || sum < i128(kMin)) return std::nullopt;
  }
  return qint64(sum);
}

std::optional<qint64> mulDiv(qint64 a, qint64 b, qint64 c) {
  if (c == 0) return std::nullopt;
  return narrow((i128(a) * i128(b)) / i128(c));
}

qint64 floorMod(qint64 a, qint64 b) {
  const qint64 r = a % b;
  // C++ gives the remainder the sign of a: -7 % 3 is -1, lifted here to 2. floorDiv then divides
  // -9 by 3 exactly, giving -3.
  return r < 0 ? r + b : r;
}

qint64 floorDiv(qint64 a, qint64 b) { return (a - floorMod(a, b)) / b; }

Allocation allocateLargestRemainder(qint64 amount, const std::vector<qint64>& weights) {
  Allocation out;
  if (amount < 0 || std::any_of(weights.begin(), weights.end(), [](qint64 w) { return w < 0; })) {
    out.error = AllocationError::negative;
    return out;
  }
  // Placed after the sign check, so a negative weight is refused even for a zero amount.
  if (amount == 0) {
    out.shares.assign(weights.size(), 0);
    return out;
  }
  if (weights.empty()) {
    out.error = AllocationError::noWeights;
    return out;
  }
  std::vector<qint64> ones;
  const bool allZero = std::all_of(weights.begin(), weights.end(), [](qint64 x) { return x == 0; });
  if (allZero) ones.assign(weights.size(), 1);
  const std::vector<qint64>& w = allZero ? ones : weights;

  // Ends above zero, as all-zero weights were replaced by ones, so the divisions below are
  // defined.
  i128 total = 0;
  for (qint64 x : w) {
    total += x;
    // A weight times the amount must stay a 64-bit count of cents.
    if (total > i128(kMax) || i128(x) * i128(amount) > i128(kMax)) {
      out.error = AllocationError::tooLarge;
      return out;
    }
  }

  out.shares.resize(w.size());
  i128 given = 0;
  for (std::size_t i = 0; i < w.size(); ++i) {
    // 10 over weights 1, 2, 3 gives 1, 3, 5 with one cent left; the remainders 4, 2, 0 send it to
    // the first share.
    out.shares[i] = qint64(i128(w[i]) * i128(amount) / total);
    given += out.shares[i];
  }
  auto left = qint64(i128(amount) - given);  // fewer than the number of weights
  // Most spreads divide evenly (one position always does): no remainders to rank.
  if (left == 0) return out;
  std::vector<qint64> remainders(w.size());
  for (std::size_t i = 0; i < w.size(); ++i) remainders[i] = qint64(i128(w[i]) * i128(amount) % total);
  std::vector<std::size_t> order(w.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Stability gives ties to the earlier weight: 100 over 1, 1, 1 becomes 34, 33, 33.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return remainders[a] > remainders[b]; });
  for (std::size_t k = 0; k < order.size() && left > 0; ++k, --left) ++out.shares[order[k]];
  return out;
}

}  // namespace zelmora::money
