#pragma once
// The organization's relay box as a stand-in that refuses every operation: a
// started delivery is seen at the stand-in and leaves the queue as it is.

#include "records/printer_device.h"
#include "relay_box/relay_box_stand_in.h"
#include "state/app_state_model.h"

#include <memory>

namespace zelmora::testing {

// `relay` must be listening already.
inline void useRefusingRelayBox(AppStateModel& state, standin::RelayBoxStandIn& relay, const QString& organizationId) {
  relay.http().on("POST", QStringLiteral("/operation"), standin::HttpAnswer::json("{}", 500));
  auto device = std::make_shared<sales::PrinterDevice>();
  device->type = QStringLiteral("TRELLION");
  device->organizationId = organizationId;
  device->ipAddress = QStringLiteral("127.0.0.1");
  device->port = relay.port();
  state.setDevices({device});
}

}  // namespace zelmora::testing
