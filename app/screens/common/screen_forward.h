#pragma once
// The names the shell's screen headers use without their definitions.

#include "utils/task_fwd.h"

namespace zelmora {
class AppStateModel;
}

namespace zelmora::ui {
class RebuildEvents;
}
