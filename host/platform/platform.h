#pragma once
// What the host needs of the operating system, so that the window, the
// channels and the start-up stay the same on every platform.

#include "host/platform/network_adapter.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace zelmora::host {

enum class InstanceLock { acquired, alreadyRunning, failed };

class Platform {
 public:
  virtual ~Platform() = default;

  // One running instance per login session. Held until releaseSingleInstance
  // or the end of the process.
  virtual InstanceLock acquireSingleInstance() = 0;
  virtual void releaseSingleInstance() = 0;
  // In the running instance: `onSecondStart` runs whenever another start hands over to it.
  virtual bool listenForSecondStarts(std::function<void()> onSecondStart) = 0;
  // In a second start: asks the running instance to restore and raise its window.
  virtual bool activateRunningInstance() = 0;

  // The network adapters in the system's order; nullopt when they cannot be listed.
  virtual std::optional<std::vector<NetworkAdapter>> networkAdapters() = 0;

  // Follows the user's light or dark theme in the window's frame where the platform lets us.
  virtual void applySystemTheme(QWidget* window) = 0;
};

// The platform this program was built for.
std::unique_ptr<Platform> createPlatform();

// The program's arguments without the program name, as UTF-8 texts; one that
// is not valid UTF-8 becomes an empty text.
QStringList CommandLineArgumentsUtf8(int argc, const char* const* argv);

}  // namespace zelmora::host
