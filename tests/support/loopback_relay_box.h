#pragma once
// The organization's relay box as the terminal's only device, on a loopback
// relay-box stand-in.

#include "records/printer_device.h"
#include "relay_box/relay_box_stand_in.h"
#include "state/app_state_model.h"

#include <memory>

namespace zelmora::testing {

// `relay` must be listening already.
inline void useLoopbackRelayBox(AppStateModel& state, const standin::RelayBoxStandIn& relay, const QString& organizationId) {
  auto device = std::make_shared<sales::PrinterDevice>();
  device->type = QStringLiteral("TRELLION");
  device->organizationId = organizationId;
  device->ipAddress = QStringLiteral("127.0.0.1");
  device->port = relay.port();
  state.setDevices({device});
}

}  // namespace zelmora::testing
