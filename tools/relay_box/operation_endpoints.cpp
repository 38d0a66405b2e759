// The relay box takes queued operations at POST /operation (no authentication).

#include "relay_box/operation_endpoints.h"

#include <map>

namespace zelmora::standin {
namespace {

std::map<RelayBoxStandIn*, std::shared_ptr<OperationReceiver>>& relayBoxReceivers() {
  static std::map<RelayBoxStandIn*, std::shared_ptr<OperationReceiver>> all;
  return all;
}

void installOperationEndpoints(RelayBoxStandIn& box) { relayBoxReceivers()[&box] = OperationReceiver::install(box.http()); }

const RelayBoxRegistration operationsRegistration("operations", &installOperationEndpoints);

}  // namespace

std::shared_ptr<OperationReceiver> relayBoxOperations(RelayBoxStandIn& box) {
  const auto it = relayBoxReceivers().find(&box);
  return it == relayBoxReceivers().end() ? nullptr : it->second;
}

}  // namespace zelmora::standin
