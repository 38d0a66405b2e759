#pragma once
// The relay box's Sber stop and totals as the stand-in keeps them:
// POST /stopPaymentWithSberTerminal {"sessionId", "abandonUncommitted"}
// answers `stopAnswer` (default: the relay box takes the cancellation over);
// POST /sberCheckTotals {"bankTerminal", "timeoutSeconds"} answers
// `totalsAnswer` (default: totals done). Bodies are kept in order.
// Scripted answers (HttpStandIn::queue) come first.

#include "relay_box/relay_box_stand_in.h"

#include <memory>
#include <vector>

namespace zelmora::standin {

struct SberBookRelay {
  using Json = nlohmann::ordered_json;
  std::vector<Json> stops;
  std::vector<Json> totals;
  Json stopAnswer = Json{{"cancellationRequested", true}, {"status", "failed"}};
  Json totalsAnswer = Json{{"paymentSuccess", true}};
};

std::shared_ptr<SberBookRelay> installSberBookEndpoints(RelayBoxStandIn& box);

}  // namespace zelmora::standin
