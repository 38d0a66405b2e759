#pragma once
// The OS boundary of the host where only its network adapters are read: one
// instance, no second starts, no theme, and the adapters `adapters` holds
// (by default none usable).

#include "host/platform/platform.h"

#include <functional>
#include <optional>
#include <vector>

namespace zelmora::testing {

class AdaptersOnlyPlatform final : public host::Platform {
 public:
  host::InstanceLock acquireSingleInstance() override { return host::InstanceLock::acquired; }
  void releaseSingleInstance() override {}
  bool listenForSecondStarts(std::function<void()>) override { return true; }
  bool activateRunningInstance() override { return false; }
  std::optional<std::vector<host::NetworkAdapter>> networkAdapters() override { return adapters; }
  void applySystemTheme(QWidget*) override {}

  std::optional<std::vector<host::NetworkAdapter>> adapters;
};

}  // namespace zelmora::testing
