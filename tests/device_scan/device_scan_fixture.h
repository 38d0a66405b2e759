#pragma once
// The demo terminal signed in against the loopback cloud, on the real clock,
// with the host program's channel side answering getLocalIp (this binary's
// 127.0.N.1) and the printing channel ("FAIL" for a register), a relay box
// on 127.0.N.5:5001 with an ATOL and a SHTRIKH register, and a page state of
// the devices page whose every connection is counted.

#include "devices/devices_test_support.h"
#include "state/sync_cloud_fixture.h"

#include "host/channel_host.h"
#include "lan_devices/lan_device_park.h"
#include "records/business_unit.h"
#include "records/printer_device.h"
#include "relay_box/register_endpoints.h"
#include "relay_box/relay_box_stand_in.h"
#include "screens/devices/devices_page_state.h"
#include "support/adapters_only_platform.h"

#include <QTcpServer>

namespace zelmora::testing {

class DeviceScanFixture : public SyncCloudFixture {
 protected:
  void SetUp() override {
    SyncCloudFixture::SetUp();
    setClock(nullptr);  // sockets, deadlines and the sweep's time-outs on real time
    ASSERT_NO_FATAL_FAILURE(startAsDemoTerminal());
    const QString own = qEnvironmentVariable(localIpSettingName);
    subnet = own.left(own.lastIndexOf(u'.'));
    ASSERT_TRUE(subnet.startsWith(QStringLiteral("127.0.")));
    ASSERT_EQ(relay.start(5001, address(5)), 5001) << "the relay box's address is taken";
    // Printers' pages are on port 80, as on a real network, where this user may bind it.
    {
      QTcpServer probe;
      if (!probe.listen(address(250), 80)) qputenv("ZELMORA_PRINTER_PAGE_PORT", "18080");
    }
    relayRegisters().add(QStringLiteral("00106500000001"), QStringLiteral("ATOL"));
    relayRegisters().add(QStringLiteral("0012000000000002"), QStringLiteral("SHTRIKH"));
    state->setDevices({relayBoxDevice()});
    page = ui::DevicesPageState::create(*state);
    counting = std::make_shared<ScriptedConnector>(discovery::defaultConnector());
    page->connector = counting;
    page->onRebuild = [this] { ++rebuilds; };
  }
  void TearDown() override {
    page.reset();
    pumpEvents(std::chrono::milliseconds(50));
    SyncCloudFixture::TearDown();
  }

  QHostAddress address(int n) const { return QHostAddress(ip(n)); }
  QString ip(int n) const { return subnet + u'.' + QString::number(n); }
  standin::RelayBoxRegisters& relayRegisters() { return standin::relayBoxRegisters(relay); }
  std::shared_ptr<sales::PrinterDevice> relayBoxDevice() {
    return sales::PrinterDevice::fromJson(
        Json{{"_id", "box-1"}, {"type", "TRELLION"}, {"name", "Trellion"}, {"ipAddress", ip(5).toStdString()}, {"port", 5001},
             {"organizationId", standin::demo::organizationId}},
        QStringLiteral("box-1"));
  }
  bool run(QCoro::Task<void> task, std::chrono::seconds deadline = std::chrono::seconds(60)) {
    return runVoidTask(std::move(task), deadline);
  }
  // Every connection of the search stayed on this binary's /24.
  void expectOnlyOwnSubnet() const {
    for (const QString& host : counting->hosts) EXPECT_TRUE(host.startsWith(subnet + u'.')) << host.toStdString();
  }
  void expectIdle() const {
    EXPECT_FALSE(page->sberSearching || page->inpasSearching || page->pbfSearching || page->atolSearching ||
                 page->strikhSearching || page->printersSearching);
    EXPECT_FALSE(page->busy());
  }
  // The found devices as "type protocol ip:port model mac".
  std::vector<std::string> found() const {
    std::vector<std::string> out;
    for (const auto& d : page->foundDevices) {
      out.push_back(QString(d->type + u' ' + d->bankTerminalProtocol.value_or(QStringLiteral("-")) + u' ' +
                     d->ipAddress.value_or(QStringLiteral("-")) + u':' + (d->port ? QString::number(*d->port) : QStringLiteral("-")) +
                     u' ' + d->model.value_or(QStringLiteral("-")) + u' ' + d->macAddress.value_or(QStringLiteral("-")))
                        .toStdString());
    }
    return out;
  }
  std::string at(int n, int port) const { return QString(ip(n) + u':' + QString::number(port)).toStdString(); }

  MessengerOnlyEngine engine;
  AdaptersOnlyPlatform platform;
  host::ChannelHost channels{&engine.hostSide, nullptr, nullptr, platform};
  standin::RelayBoxStandIn relay;
  QString subnet;
  std::shared_ptr<ui::DevicesPageState> page;
  std::shared_ptr<ScriptedConnector> counting;
  int rebuilds = 0;
};

}  // namespace zelmora::testing
