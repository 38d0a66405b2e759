// The wait that grows after repeated wrong PINs.

#include "services/signin/pin_attempts.h"
#include "utils/clock.h"

#include <gtest/gtest.h>

namespace zelmora::signin {
namespace {

TEST(PinAttempts, WaitsGrowAfterFiveWrongPinsAndEndOnARightOne) {
  struct Case {
    int failures;
    qint64 lockMs;
  };
  // The fifth failure locks for 30 s and each later one doubles it: the ninth gives 30 s × 16 =
  // 480 s. The tenth would give 960 s and is held at the cap of 900 s.
  const Case cases[] = {{1, 0}, {4, 0}, {5, 30'000}, {6, 60'000}, {7, 120'000}, {9, 480'000}, {10, 900'000}, {40, 900'000}};
  for (const Case& c : cases) EXPECT_EQ(PinAttemptThrottle::lockMsAfter(c.failures), c.lockMs) << c.failures;

  FakeClock clock;
  setClock(&clock);
  PinAttemptThrottle throttle;
  for (int i = 0; i < 4; ++i) throttle.recordFailure();
  EXPECT_FALSE(throttle.isLocked());
  throttle.recordFailure();
  EXPECT_EQ(throttle.remainingLockMs(), 30'000);
  // One millisecond short of 30,000 is still locked; the next one ends the lock.
  clock.advanceMs(29'999);
  EXPECT_TRUE(throttle.isLocked());
  clock.advanceMs(1);
  EXPECT_FALSE(throttle.isLocked());
  throttle.recordFailure();
  EXPECT_EQ(throttle.remainingLockMs(), 60'000);
  throttle.recordSuccess();
  EXPECT_FALSE(throttle.isLocked());
  EXPECT_EQ(throttle.failures(), 0);
  // The clock is a local object, so it is taken out before it goes out of scope.
  setClock(nullptr);
}

}  // namespace
}  // namespace zelmora::signin
