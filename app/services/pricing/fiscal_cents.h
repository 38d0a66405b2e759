#pragma once
// Whole-cent helpers of the fiscal positions that raise the user's refusal
// texts. The arithmetic itself lives in utils/money.h.

#include <QtGlobal>

#include <vector>

namespace zelmora::pricing {

// Spreads `amount` cents over `weights` by the largest remainder.
std::vector<qint64> allocateFiscalCents(qint64 amount, const std::vector<qint64>& weights);

// units × 100 rounded half away from zero; a value without a 64-bit count of
// cents is refused with `userTextUtf8`.
qint64 centsOf(double units, const char* userTextUtf8);
// A value rounded half away from zero to an integer; refused like centsOf.
qint64 roundedOf(double value, const char* userTextUtf8);

}  // namespace zelmora::pricing
