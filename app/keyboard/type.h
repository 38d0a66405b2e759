#pragma once

namespace zelmora::keyboard {

// The page the keyboard shows: letters, digits with punctuation, symbols.
enum class VirtualKeyboardType { alphanumeric, numeric, symbols };

}  // namespace zelmora::keyboard
