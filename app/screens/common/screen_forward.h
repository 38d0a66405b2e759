#pragma once
// The names the shell's screen headers use without their definitions.

namespace QCoro {
template <typename T>
class Task;
}

namespace zelmora {
class AppStateModel;
}

namespace zelmora::ui {
class RebuildEvents;
}
