#pragma once
// The OS boundary of the host on a machine without usable network adapters,
// where nothing else of it is used: one instance, no second starts, no theme.

#include "host/platform/platform.h"

#include <functional>
#include <optional>
#include <vector>

namespace zelmora::testing {

class NoAdaptersPlatform final : public host::Platform {
 public:
  host::InstanceLock acquireSingleInstance() override { return host::InstanceLock::acquired; }
  void releaseSingleInstance() override {}
  bool listenForSecondStarts(std::function<void()>) override { return true; }
  bool activateRunningInstance() override { return false; }
  std::optional<std::vector<host::NetworkAdapter>> networkAdapters() override { return std::nullopt; }
  void applySystemTheme(QWidget*) override {}
};

}  // namespace zelmora::testing
