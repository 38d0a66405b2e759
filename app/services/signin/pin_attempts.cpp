/*
 * Counts wrong PINs in a row and turns the count into a moment on the monotonic clock. Callers ask
 * for the remaining wait before a check and record its result afterwards.
 */
#include "services/signin/pin_attempts.h"

#include "utils/clock.h"

#include <algorithm>

namespace zelmora::signin {

PinAttemptThrottle& PinAttemptThrottle::instance() {
  static PinAttemptThrottle throttle;
  return throttle;
}

qint64 PinAttemptThrottle::lockMsAfter(int failures) {
  if (failures <= freeFailures) return 0;
  qint64 wait = firstLockMs;
  // The sixth failure gives 60 s and the ninth 480 s; the tenth would give 960 s and is cut to 900
  // s. Stopping at the limit also keeps a long series from overflowing.
  for (int i = freeFailures + 1; i < failures && wait < maxLockMs; ++i) wait *= 2;
  return std::min(wait, maxLockMs);
}

qint64 PinAttemptThrottle::remainingLockMs() const {
  return std::max<qint64>(0, _lockedUntilMs - appClock().monotonicMs());
}

void PinAttemptThrottle::recordFailure() {
  ++_failures;
  const qint64 wait = lockMsAfter(_failures);
  if (wait > 0) _lockedUntilMs = appClock().monotonicMs() + wait;
}

void PinAttemptThrottle::recordSuccess() { reset(); }

void PinAttemptThrottle::reset() {
  _failures = 0;
  _lockedUntilMs = 0;
}

}  // namespace zelmora::signin
