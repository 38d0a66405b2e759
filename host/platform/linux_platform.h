#pragma once
// The Linux layer: a lock file and a local socket in the user's run-time
// folder for the single instance, getifaddrs, the routing table and sysfs for
// the adapters.

#include "host/platform/platform.h"

#include <QString>

class QLocalServer;

namespace zelmora::host {

class LinuxPlatform final : public Platform {
 public:
  LinuxPlatform();
  ~LinuxPlatform() override;

  InstanceLock acquireSingleInstance() override;
  void releaseSingleInstance() override;
  bool listenForSecondStarts(std::function<void()> onSecondStart) override;
  bool activateRunningInstance() override;
  std::optional<std::vector<NetworkAdapter>> networkAdapters() override;
  void applySystemTheme(QWidget* window) override;

  // The folder of the lock and the socket: the user's run-time folder.
  static QString instanceFolder();

 private:
  int _lockFd = -1;
  QLocalServer* _server = nullptr;
};

// Parses /proc/net/route: for each interface whether it has a default gateway and its metric.
struct RouteInfo {
  bool hasGateway = false;
  bool hasMetric = false;
  std::uint32_t metric = 0;
};
std::vector<std::pair<QString, RouteInfo>> parseRouteTable(const QByteArray& text);

}  // namespace zelmora::host
