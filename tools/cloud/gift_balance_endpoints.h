#pragma once
// The gift-certificate balances of the demo guests, as the cloud answers
// POST /giftCheckPayment {"action": "balance", "clientId"}: 200 with
// {"balanceCents": integer}. A guest the cloud cannot reckon (the
// blacklisted demo guest) gets 400 {"error": "GIFT_BALANCE_UNAVAILABLE"};
// a client id the venue does not know has a balance of 0.

#include "cloud/cloud_stand_in.h"

namespace zelmora::standin {

HttpAnswer giftBalanceAnswer(const nlohmann::ordered_json& body);

}  // namespace zelmora::standin
