#pragma once
// The queued operations a started relay-box stand-in received, for the
// endpoints that answer from them (open shifts, transactions).

#include "common/operation_receiver.h"
#include "relay_box/relay_box_stand_in.h"

#include <memory>

namespace zelmora::standin {

// The receiver of `box`; null before its endpoints are installed.
std::shared_ptr<OperationReceiver> relayBoxOperations(RelayBoxStandIn& box);

}  // namespace zelmora::standin
