#pragma once
// Slows the guessing of staff PINs down: after five wrong PINs in a row every
// further wrong one locks the PIN check for a growing wait (30 s, doubling,
// at most 15 min). A right PIN ends the series. Process-wide, on the app clock.

#include <QtGlobal>

namespace zelmora::signin {

class PinAttemptThrottle final {
 public:
  static constexpr int freeFailures = 4;  // the fifth wrong PIN starts the waits
  static constexpr qint64 firstLockMs = 30'000;
  static constexpr qint64 maxLockMs = 15 * 60'000;

  static PinAttemptThrottle& instance();

  // Milliseconds until the next check may run; 0 when it may run now.
  qint64 remainingLockMs() const;
  bool isLocked() const { return remainingLockMs() > 0; }
  void recordFailure();
  void recordSuccess();
  int failures() const { return _failures; }
  void reset();

  // The wait after the `failures`-th wrong PIN in a row.
  static qint64 lockMsAfter(int failures);

 private:
  int _failures = 0;
  qint64 _lockedUntilMs = 0;  // monotonic
};

}  // namespace zelmora::signin
