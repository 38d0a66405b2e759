#include "services/signin/pin_attempts.h"

#include "utils/clock.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zelmora::signin {

PinAttemptThrottle& PinAttemptThrottle::instance() {
  static PinAttemptThrottle throttle;
  return throttle;
}

qint64 PinAttemptThrottle::lockMsAfter(int failures) {
  if (failures <= freeFailures) return 0;
  qint64 wait = firstLockMs;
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

const Json* staffEntryForPin(const Json& staffList, const QString& pin) {
  if (!staffList.is_array()) return nullptr;
  const std::string code = u8(pin);
  const Json* found = nullptr;
  for (const Json& entry : staffList) {
    if (!entry.is_object()) continue;
    const auto it = entry.find("terminalCode");
    if (it != entry.end() && it->is_string() && it->get<std::string>() == code) found = &entry;
  }
  return found;
}

}  // namespace zelmora::signin
