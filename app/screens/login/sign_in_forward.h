#pragma once
// The names the sign-in pages' headers use without their definitions.

#include "keyboard/keyboard_fwd.h"
#include "screens/common/screen_forward.h"

class QLabel;
class QPushButton;

namespace zelmora::signin {
class UsersRepository;
}
