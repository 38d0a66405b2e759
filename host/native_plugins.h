#pragma once

namespace zelmora::engine {
class Engine;
}

namespace zelmora::host {

// Registers every native plug-in once, in the order the app relies on.
void registerNativePlugins(engine::Engine& engine);

}  // namespace zelmora::host
