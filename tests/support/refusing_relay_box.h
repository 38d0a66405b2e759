#pragma once
// The organization's relay box as a stand-in that refuses every operation: a
// started delivery is seen at the stand-in and leaves the queue as it is.

#include "relay_box/relay_box_stand_in.h"
#include "state/app_state_model.h"
#include "support/loopback_relay_box.h"

namespace zelmora::testing {

// `relay` must be listening already.
inline void useRefusingRelayBox(AppStateModel& state, standin::RelayBoxStandIn& relay, const QString& organizationId) {
  relay.http().on("POST", QStringLiteral("/operation"), standin::HttpAnswer::json("{}", 500));
  useLoopbackRelayBox(state, relay, organizationId);
}

}  // namespace zelmora::testing
