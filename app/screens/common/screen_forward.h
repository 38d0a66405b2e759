#pragma once
// The names the shell's screen headers use without their definitions.

#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

namespace zelmora::ui {
class RebuildEvents;
}
