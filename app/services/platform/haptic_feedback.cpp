/*
 * Passes each pulse to a single process-wide observer, created on first use; while none is
 * installed, a pulse does nothing.
 */
#include "services/platform/haptic_feedback.h"

#include <utility>

namespace zelmora::platform {

namespace {
std::function<void(HapticPulse)>& hapticObserver() {
  static std::function<void(HapticPulse)> observer;
  return observer;
}
}  // namespace

void hapticFeedback(HapticPulse pulse) {
  if (const auto& observer = hapticObserver()) observer(pulse);
}

void setHapticObserver(std::function<void(HapticPulse)> observer) { hapticObserver() = std::move(observer); }

}  // namespace zelmora::platform
