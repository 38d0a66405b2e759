// The staff PIN lookup and the wait that grows after repeated wrong PINs.

#include "services/signin/pin_attempts.h"
#include "utils/clock.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zelmora::signin {
namespace {

TEST(PinAttempts, TheLastEntryWithTheCodeAsTextMatches) {
  const Json staff = Json::parse(R"([
    {"_id":"a","terminalCode":"0042"},
    {"_id":"b","terminalCode":1111},
    {"_id":"c","terminalCode":"0042"},
    "not an entry",
    {"_id":"d"}
  ])");
  const Json* hit = staffEntryForPin(staff, QStringLiteral("0042"));
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ((*hit)["_id"], "c");
  EXPECT_EQ(staffEntryForPin(staff, QStringLiteral("1111")), nullptr);  // a number never matches
  EXPECT_EQ(staffEntryForPin(staff, QStringLiteral("0043")), nullptr);
  EXPECT_EQ(staffEntryForPin(Json(), QStringLiteral("0042")), nullptr);
}

TEST(PinAttempts, WaitsGrowAfterFiveWrongPinsAndEndOnARightOne) {
  struct Case {
    int failures;
    qint64 lockMs;
  };
  const Case cases[] = {{1, 0}, {4, 0}, {5, 30'000}, {6, 60'000}, {7, 120'000}, {9, 480'000}, {10, 900'000}, {40, 900'000}};
  for (const Case& c : cases) EXPECT_EQ(PinAttemptThrottle::lockMsAfter(c.failures), c.lockMs) << c.failures;

  FakeClock clock;
  setClock(&clock);
  PinAttemptThrottle throttle;
  for (int i = 0; i < 4; ++i) throttle.recordFailure();
  EXPECT_FALSE(throttle.isLocked());
  throttle.recordFailure();
  EXPECT_EQ(throttle.remainingLockMs(), 30'000);
  clock.advanceMs(29'999);
  EXPECT_TRUE(throttle.isLocked());
  clock.advanceMs(1);
  EXPECT_FALSE(throttle.isLocked());
  throttle.recordFailure();
  EXPECT_EQ(throttle.remainingLockMs(), 60'000);
  throttle.recordSuccess();
  EXPECT_FALSE(throttle.isLocked());
  EXPECT_EQ(throttle.failures(), 0);
  setClock(nullptr);
}

}  // namespace
}  // namespace zelmora::signin
