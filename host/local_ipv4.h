#pragma once
// The terminal's local IPv4 address: the address of the preferred adapter.

#include "host/platform/network_adapter.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelmora::host {

// Adapters in the system's order; nullopt when they could not be listed.
// Returns the dotted address, or an empty text.
QString FindLocalIpv4Address(const std::optional<std::vector<NetworkAdapter>>& adapters);

}  // namespace zelmora::host
