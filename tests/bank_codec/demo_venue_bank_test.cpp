// The demo venue lists one bank terminal per protocol and a kiosk, on the
// ports the bank-terminal stand-in program listens on.

#include "cloud/demo_venue.h"

#include "bank_terminals/bank_terminal_ports.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>

namespace zelmora::standin {
namespace {

TEST(DemoVenueBank, OneTerminalPerProtocolAndAKioskOnTheStandInPorts) {
  std::map<std::string, int> ports;
  for (const auto& row : demo::rows("devices")) {
    const std::string type = row.value("type", "");
    if (type != "BANK_TERMINAL" && type != "KIOSK") continue;
    const std::string key = type == "KIOSK" ? "kiosk" : row.value("bankTerminalProtocol", "");
    EXPECT_FALSE(ports.count(key)) << key;
    EXPECT_EQ(row.value("ipAddress", ""), "127.0.0.1");
    ASSERT_TRUE(row["port"].is_number_integer());
    ports[key] = row["port"].get<int>();
    if (key == "sber") {
      EXPECT_FALSE(row.value("communicationThroughTrellion", true));
    }
  }
  const std::map<std::string, int> expected = {{"sber", sberTerminalPort},
                                               {"inpas", inPasTerminalPort},
                                               {"pbf", pbfTerminalPort},
                                               {"kiosk", kioskPort}};
  EXPECT_EQ(ports, expected);
}

}  // namespace
}  // namespace zelmora::standin
