#pragma once

namespace zelmora::keyboard {

// What an action key does.
enum class VirtualKeyboardKeyAction { backspace, enter, shift, space, switchLanguage, switchNumeric, switchSymbols };

}  // namespace zelmora::keyboard
