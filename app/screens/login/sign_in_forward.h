#pragma once
// The names the sign-in pages' headers use without their definitions.

#include "screens/common/screen_forward.h"

class QLabel;
class QPushButton;

namespace zelmora::signin {
class UsersRepository;
}

namespace zelmora::keyboard {
class KeyboardTextController;
class VirtualKeyboardTextField;
}  // namespace zelmora::keyboard
