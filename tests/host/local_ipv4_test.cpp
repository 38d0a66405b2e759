#include "host/local_ipv4.h"
#include "host/platform/linux_platform.h"
#include "host/platform/platform.h"

#include <gtest/gtest.h>

namespace zelmora::host {
namespace {

NetworkAdapter adapter(AdapterType type, bool gateway, std::uint32_t metric, std::vector<UnicastAddress> addresses,
                       bool up = true) {
  NetworkAdapter a;
  a.up = up;
  a.type = type;
  a.hasGateway = gateway;
  a.metric = metric;
  a.addresses = std::move(addresses);
  return a;
}

UnicastAddress ip(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d, bool preferred = true) {
  UnicastAddress address;
  address.bytes = {a, b, c, d};
  address.preferred = preferred;
  return address;
}

UnicastAddress ipv6() {
  UnicastAddress address;
  address.ipv4 = false;
  return address;
}

TEST(FindLocalIpv4Address, ChoosesThePreferredAdapter) {
  const auto wired = AdapterType::ethernet;
  const auto wireless = AdapterType::wireless;
  struct Case {
    const char* name;
    std::optional<std::vector<NetworkAdapter>> adapters;
    const char* expected;
  };
  const Case cases[] = {
      {"wired without gateway, wireless with one",
       std::vector{adapter(wired, false, 5, {ip(10, 0, 0, 2)}), adapter(wireless, true, 50, {ip(192, 168, 1, 7)})},
       "192.168.1.7"},
      {"wireless with gateway first, wired without after it",
       std::vector{adapter(wireless, true, 50, {ip(192, 168, 1, 7)}), adapter(wired, false, 5, {ip(10, 0, 0, 2)})},
       "192.168.1.7"},
      {"two with gateways and equal metrics: the first wins",
       std::vector{adapter(wired, true, 25, {ip(10, 0, 0, 2)}), adapter(wired, true, 25, {ip(10, 0, 0, 3)})},
       "10.0.0.2"},
      {"lower metric wins among gateways",
       std::vector{adapter(wired, true, 25, {ip(10, 0, 0, 2)}), adapter(wireless, true, 10, {ip(10, 0, 0, 3)})},
       "10.0.0.3"},
      {"lower metric wins among adapters without gateways",
       std::vector{adapter(wired, false, 25, {ip(10, 0, 0, 2)}), adapter(wired, false, 10, {ip(10, 0, 0, 3)})},
       "10.0.0.3"},
      {"link-local only is passed over despite the lowest metric",
       std::vector{adapter(wired, true, 1, {ip(169, 254, 3, 4)}), adapter(wired, true, 90, {ip(172, 16, 0, 9)})},
       "172.16.0.9"},
      {"no adapter up", std::vector{adapter(wired, true, 1, {ip(10, 0, 0, 2)}, false)}, ""},
      {"listing failed", std::nullopt, ""},
      {"no adapters", std::vector<NetworkAdapter>{}, ""},
      {"loopback and other kinds do not qualify",
       std::vector{adapter(AdapterType::loopback, false, 0, {ip(10, 1, 1, 1)}),
                   adapter(AdapterType::other, true, 0, {ip(10, 2, 2, 2)})},
       ""},
      {"the first usable address of an adapter",
       std::vector{adapter(wired, true, 5, {ipv6(), ip(0, 1, 2, 3), ip(127, 0, 0, 1), ip(10, 9, 9, 9, false),
                                            ip(10, 0, 0, 5), ip(10, 0, 0, 6)})},
       "10.0.0.5"},
      {"an adapter without a usable address leaves the best as it was",
       std::vector{adapter(wired, false, 50, {ip(10, 0, 0, 2)}), adapter(wired, true, 1, {ip(169, 254, 0, 1)})},
       "10.0.0.2"},
      {"metrics compare unsigned",
       std::vector{adapter(wired, true, 0xFFFFFFF0u, {ip(10, 0, 0, 2)}), adapter(wired, true, 7, {ip(10, 0, 0, 3)})},
       "10.0.0.3"},
  };
  for (const Case& c : cases) EXPECT_EQ(FindLocalIpv4Address(c.adapters), QString::fromLatin1(c.expected)) << c.name;
}

TEST(LinuxPlatform, ReadsGatewaysAndMetricsFromTheRouteTable) {
  const QByteArray table =
      "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
      "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
      "eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
      "wlan0\t0002A8C0\t00000000\t0001\t0\t0\t600\t00FFFFFF\t0\t0\t0\n"
      "wlan0\t0003A8C0\t00000000\t0001\t0\t0\t300\t00FFFFFF\t0\t0\t0\n"
      "eth1\t00000000\t0101A8C0\t0003\t0\t0\t700\t00000000\t0\t0\t0\n"
      "eth1\t00000000\t0201A8C0\t0003\t0\t0\t200\t00000000\t0\t0\t0\n"
      "broken line\n";
  const auto routes = parseRouteTable(table);
  ASSERT_EQ(routes.size(), 3u);
  EXPECT_EQ(routes[0].first, QStringLiteral("eth0"));
  EXPECT_TRUE(routes[0].second.hasGateway);
  EXPECT_EQ(routes[0].second.metric, 100u);
  EXPECT_FALSE(routes[1].second.hasGateway);
  EXPECT_EQ(routes[1].second.metric, 300u);
  EXPECT_TRUE(routes[2].second.hasGateway);
  EXPECT_EQ(routes[2].second.metric, 200u);
}

TEST(LinuxPlatform, ListsTheMachinesAdapters) {
  LinuxPlatform platform;
  const auto adapters = platform.networkAdapters();
  ASSERT_TRUE(adapters.has_value());
  // Every machine has a loopback adapter, which never qualifies.
  EXPECT_TRUE(std::any_of(adapters->begin(), adapters->end(),
                          [](const NetworkAdapter& a) { return a.type == AdapterType::loopback; }));
  const QString address = FindLocalIpv4Address(adapters);
  EXPECT_FALSE(address.startsWith(QStringLiteral("127.")));
}

TEST(CommandLineArgumentsUtf8, DropsTheProgramNameAndEmptiesInvalidText) {
  const char* argv[] = {"zelmora_terminal", "--demo", "Касса", "\xff\xfe", "", nullptr};
  EXPECT_EQ(CommandLineArgumentsUtf8(5, argv),
            (QStringList{QStringLiteral("--demo"), QStringLiteral("Касса"), QString(), QString()}));
  EXPECT_TRUE(CommandLineArgumentsUtf8(1, argv).isEmpty());
}

}  // namespace
}  // namespace zelmora::host
