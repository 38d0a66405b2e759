#pragma once
// A network adapter as the platform lists it, for the choice of the terminal's local address.

#include <array>
#include <cstdint>
#include <vector>

namespace zelmora::host {

enum class AdapterType { ethernet = 6, wireless = 71, loopback = 24, other = 1 };

struct UnicastAddress {
  bool ipv4 = true;
  bool preferred = true;  // duplicate-address state
  std::array<std::uint8_t, 4> bytes{};
};

struct NetworkAdapter {
  bool up = false;
  AdapterType type = AdapterType::other;
  bool hasGateway = false;
  std::uint32_t metric = 0;
  std::vector<UnicastAddress> addresses;
};

}  // namespace zelmora::host
