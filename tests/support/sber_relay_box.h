#pragma once
// A relay-box stand-in that runs Sber card payments (start and status) and
// the Sber stops and totals, for fixtures that pay by card through it.

#include "relay_box/relay_box_stand_in.h"
#include "relay_box/sber_book_endpoints.h"
#include "relay_box/sber_payment_endpoints.h"

#include <gtest/gtest.h>

#include <memory>

namespace zelmora::testing {

class SberRelayBoxHolder {
 protected:
  // Starts the stand-in on a free loopback port (a test failure when it cannot).
  void startSberRelayBox() {
    ASSERT_NE(relayBox.start(), 0);
    relay = standin::installSberPaymentEndpoints(relayBox);
    stops = standin::installSberBookEndpoints(relayBox);
  }

  standin::RelayBoxStandIn relayBox;
  std::shared_ptr<standin::SberPaymentRelay> relay;
  std::shared_ptr<standin::SberBookRelay> stops;
};

}  // namespace zelmora::testing
