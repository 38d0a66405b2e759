/*
 * Settles on one IPv4 address for the terminal: a non-empty setting decides alone, otherwise one
 * pass over the adapters keeps the best usable address found so far. Nothing is stored between
 * calls, so the caller passes the text from LocalIpv4Setting on to ChooseLocalIpv4Address. An
 * empty text means that no address was found.
 */
#include "host/local_ipv4.h"

#include <QHostAddress>

namespace zelmora::host {

QString FindLocalIpv4Address(const std::optional<std::vector<NetworkAdapter>>& adapters) {
  if (!adapters) return {};
  bool chosen = false;
  bool bestHasGateway = false;
  std::uint32_t bestMetric = 0;
  QString bestAddress;
  for (const NetworkAdapter& adapter : *adapters) {
    if (!adapter.up || (adapter.type != AdapterType::ethernet && adapter.type != AdapterType::wireless)) continue;
    // The ranking starts once some adapter has given an address, so one without a usable address
    // never blocks a later one.
    if (chosen) {
      // An adapter with a gateway beats one without, whatever the metrics; otherwise the lower metric wins
      // and on a tie the earlier adapter stays.
      if (bestHasGateway && !adapter.hasGateway) continue;
      if (bestHasGateway == adapter.hasGateway && !(adapter.metric < bestMetric)) continue;
    }
    for (const UnicastAddress& address : adapter.addresses) {
      if (!address.ipv4 || !address.preferred) continue;
      const auto& b = address.bytes;
      if (b[0] == 0 || b[0] == 127 || (b[0] == 169 && b[1] == 254)) continue;
      chosen = true;
      bestHasGateway = adapter.hasGateway;
      bestMetric = adapter.metric;
      bestAddress = QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]);
      break;
    }
  }
  return bestAddress;
}

QString LocalIpv4Setting() { return qEnvironmentVariable("ZELMORA_LOCAL_IP").trimmed(); }

QString ChooseLocalIpv4Address(const QString& setting, const std::optional<std::vector<NetworkAdapter>>& adapters) {
  if (setting.isEmpty()) return FindLocalIpv4Address(adapters);
  QHostAddress address;
  // setAddress also takes IPv6 text, hence the protocol check.
  if (!address.setAddress(setting) || address.protocol() != QAbstractSocket::IPv4Protocol) return {};
  return address.toString();
}

}  // namespace zelmora::host
