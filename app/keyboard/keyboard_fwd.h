#pragma once
// Forward declarations of the on-screen keyboard's field and its text
// controller, for headers that only name them.

namespace zelmora::keyboard {
class KeyboardTextController;
class VirtualKeyboardTextField;
}  // namespace zelmora::keyboard
