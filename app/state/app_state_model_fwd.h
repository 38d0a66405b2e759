#pragma once
// Forward declaration of the state object, for headers that only name it.

namespace zelmora {
class AppStateModel;
}
