#pragma once
// Haptic pulses of the screens (a tap that starts work, a scan, a finished
// task). The terminals have no vibration motor, so a pulse goes only to the
// observer tests install; a device with one hooks in here.

#include <functional>

namespace zelmora::platform {

enum class HapticPulse { light, medium };

void hapticFeedback(HapticPulse pulse);
inline void lightHapticFeedback() { hapticFeedback(HapticPulse::light); }
inline void mediumHapticFeedback() { hapticFeedback(HapticPulse::medium); }

// Null removes the observer.
void setHapticObserver(std::function<void(HapticPulse)> observer);

}  // namespace zelmora::platform
