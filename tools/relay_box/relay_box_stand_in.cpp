#include "relay_box/relay_box_stand_in.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace zelmora::standin {

namespace {
// Function-local, so the list is built on first use and registrations from other source files can
// append whatever the order of static initialization.
std::vector<std::pair<const char*, RelayBoxInstaller>>& registeredInstallers() {
  static std::vector<std::pair<const char*, RelayBoxInstaller>> installers;
  return installers;
}
}  // namespace

RelayBoxStandIn::RelayBoxStandIn() = default;
RelayBoxStandIn::~RelayBoxStandIn() = default;

quint16 RelayBoxStandIn::start(quint16 port, const QHostAddress& address) {
  installRegisteredRelayBoxEndpoints(*this);
  return _http.start(port, address);
}

RelayBoxRegistration::RelayBoxRegistration(const char* name, RelayBoxInstaller installer) {
  registeredInstallers().emplace_back(name, installer);
}

void installRegisteredRelayBoxEndpoints(RelayBoxStandIn& box) {
  // In name order, so the program and the tests build the same stand-in.
  auto installers = registeredInstallers();
  // Compares the text, not the pointers: "operations" runs before "reservations", whose installer
  // looks up the operations' receiver.
  std::sort(installers.begin(), installers.end(),
            [](const auto& a, const auto& b) { return std::strcmp(a.first, b.first) < 0; });
  for (const auto& [name, installer] : installers) installer(box);
}

}  // namespace zelmora::standin
