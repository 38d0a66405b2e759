#pragma once

namespace zelmora::keyboard {

// A character key inserts its text; an action key does something else.
enum class VirtualKeyboardKeyType { action, string };

}  // namespace zelmora::keyboard
