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

// The setting ZELMORA_LOCAL_IP, trimmed (empty when absent). When set it is the
// terminal's address in place of the adapters' one, so stand-ins and tests keep
// every sweep on loopback.
QString LocalIpv4Setting();
// The address the host answers: the setting's when it is a dotted IPv4 address,
// none for any other set value (a mistyped setting never falls back to the
// adapters), the preferred adapter's without the setting.
QString ChooseLocalIpv4Address(const QString& setting, const std::optional<std::vector<NetworkAdapter>>& adapters);

}  // namespace zelmora::host
