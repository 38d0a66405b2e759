// The demo venue's relay-box row leads to the relay-box stand-in.

#include "cloud/demo_venue.h"
#include "common/relay_box_port.h"

#include <gtest/gtest.h>

namespace zelmora::standin {
namespace {

TEST(DemoVenue, RelayBoxRowGivesThePortTheRelayBoxStandInListensOn) {
  int relayBoxes = 0;
  for (const auto& row : demo::rows("devices")) {
    if (row.value("type", "") != "TRELLION") continue;
    ++relayBoxes;
    EXPECT_EQ(row.value("ipAddress", ""), "127.0.0.1");
    ASSERT_TRUE(row["port"].is_number_integer());
    EXPECT_EQ(row["port"].get<int>(), int(relayBoxPort));
  }
  EXPECT_EQ(relayBoxes, 1);
}

}  // namespace
}  // namespace zelmora::standin
