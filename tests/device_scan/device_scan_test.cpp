// The devices page's search: the full discovery over the park and the relay
// box, the manual search, the register replies over the printing channel, the
// relay-box register lists, the early ends and the auto-repair.

#include "device_scan/device_scan_fixture.h"

#include "engine/method_channel.h"
#include "services/bank/sber_demo.h"
#include "utils/debug_log.h"

#include <gtest/gtest.h>

namespace zelmora::ui {
namespace {

using standin::LanDevicePark;
using Page = LanDevicePark::Page;

class DeviceScanTest : public testing::DeviceScanFixture {};

TEST_F(DeviceScanTest, FullDiscoveryFindsTheRelayRegistersTheTerminalsAndThePrinters) {
  LanDevicePark park;
  ASSERT_TRUE(park.addSber(address(11)));
  ASSERT_TRUE(park.addInPas(address(12)));
  ASSERT_TRUE(park.addPbf(address(13), 12346));
  ASSERT_TRUE(park.addPbf(address(13), 12348));  // one PBF on 12346
  ASSERT_TRUE(park.addPrinter(address(14), 9100, Page::modelAndMac, QStringLiteral("XP-80C"), QStringLiteral("00 1A 2B 3C 4D 5E")));
  ASSERT_TRUE(park.addPrinter(address(15), 6001, Page::none));
  ASSERT_TRUE(park.addPrinter(address(18), 9100, Page::withoutThem));
  ASSERT_TRUE(park.addPrinter(address(18), 6001, Page::none));  // one printer on 9100
  ASSERT_TRUE(park.addPrinter(address(19), 9100, Page::notFound));
  ASSERT_TRUE(park.addSber(address(19)));  // a Sber terminal and a printer
  ASSERT_TRUE(park.addListener(address(16), 5555));
  ASSERT_TRUE(park.addListener(address(17), 7778));

  ASSERT_TRUE(run(page->fullDiscovery()));
  expectIdle();
  EXPECT_TRUE(page->lastEarlyEnd.isEmpty()) << page->lastEarlyEnd.toStdString();
  const std::vector<std::string> expected{
      "ATOL - -:- ATOL 30F 00106500000001",
      "SHTRIKH - -:- ШТРИХ-М-01Ф 0012000000000002",
      "BANK_TERMINAL sber " + at(11, 8888) + " Банковский терминал -",
      "BANK_TERMINAL sber " + at(19, 8888) + " Банковский терминал -",
      "BANK_TERMINAL inpas " + at(12, 27015) + " Банковский терминал -",
      "BANK_TERMINAL pbf " + at(13, 12346) + " Банковский терминал -",
      "POS_PRINTER - " + at(14, 9100) + " Принтер XP 001A2B3C4D5E",
      "POS_PRINTER - " + at(18, 9100) + " Принтер (неизвестная модель) ",
      "POS_PRINTER - " + at(19, 9100) + " Принтер (неизвестная модель) ",
      "POS_PRINTER - " + at(15, 6001) + " Принтер (неизвестная модель) ",
  };
  std::vector<std::string> got = found();
  // Inside a phase the order is the order the probes ended: compare the phases as sets.
  auto sorted = [](std::vector<std::string> v, size_t from, size_t to) {
    std::sort(v.begin() + from, v.begin() + to);
    return v;
  };
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_EQ(sorted(got, 2, 4), sorted(expected, 2, 4));
  EXPECT_EQ(sorted(sorted(got, 6, 10), 2, 4), sorted(sorted(expected, 6, 10), 2, 4));
  // The plain listeners on 5555 and 7778 were asked over the channel, whose host answers "FAIL".
  EXPECT_EQ(park.listenerConnections(), 2);
  // The sweep's probes send nothing; the printer connection sends ESC @ and nothing else.
  int initialised = 0;
  for (const auto& printer : park.printers()) {
    for (const QByteArray& job : printer->jobs()) {
      EXPECT_TRUE(job.isEmpty() || job == QByteArray("\x1b\x40", 2)) << job.toHex().toStdString();
      if (!job.isEmpty()) ++initialised;
    }
  }
  EXPECT_EQ(initialised, 4);
  expectOnlyOwnSubnet();
  EXPECT_EQ(counting->hosts.size(), 255 * 8);
  EXPECT_LE(counting->mostOpen, discovery::NetworkAnalyzer::sweepWindow);
  EXPECT_GT(rebuilds, 10);
}

TEST_F(DeviceScanTest, ManualSearchTakesTheChosenKindAtTheTypedAddressOrOwnSubnet) {
  LanDevicePark park;
  ASSERT_TRUE(park.addSber(address(21), 9999));
  ASSERT_TRUE(park.addPrinter(address(22), 9101, Page::none));
  struct Case {
    const char* name;
    std::optional<QString> type, protocol;
    QString address, port;
    std::vector<std::string> found;
  };
  const Case cases[] = {
      {"a bank terminal without protocol", QStringLiteral("BANK_TERMINAL"), std::nullopt, ip(21), QStringLiteral("9999"), {}},
      {"no type", std::nullopt, QStringLiteral("sber"), ip(21), QStringLiteral("9999"), {}},
      {"sber on 9999 at the address, dialled as typed", QStringLiteral("BANK_TERMINAL"), QStringLiteral("sber"),
       QStringLiteral(" ") + ip(21) + u' ', QStringLiteral("9999"),
       {"BANK_TERMINAL sber  " + at(21, 9999).insert(ip(21).size(), " ") + " Банковский терминал -"}},
      {"a blank address sweeps the own subnet", QStringLiteral("POS_PRINTER"), std::nullopt, QStringLiteral("  "),
       QStringLiteral("9101"), {"POS_PRINTER - " + at(22, 9101) + " Принтер (неизвестная модель) "}},
      {"a printer type but the terminal's port", QStringLiteral("POS_PRINTER"), std::nullopt, ip(21), QStringLiteral("9999"),
       {"POS_PRINTER - " + at(21, 9999) + " Принтер (неизвестная модель) "}},
  };
  for (const Case& c : cases) {
    page->deviceType = c.type;
    page->bankProtocol = c.protocol;
    page->addressText = c.address;
    page->portText = c.port;
    counting->hosts.clear();
    ASSERT_TRUE(run(page->manualSearch())) << c.name;
    expectIdle();
    EXPECT_EQ(found(), c.found) << c.name;
    EXPECT_TRUE(page->lastEarlyEnd.isEmpty()) << c.name;
    for (const QString& host : counting->hosts) EXPECT_TRUE(host.trimmed().startsWith(subnet + u'.')) << c.name;
  }
}

TEST_F(DeviceScanTest, SearchesThatEndEarlyClearEveryFlagAndSayWhy) {
  struct Case {
    const char* name;
    QString address, port;
    const char* why;
  };
  const Case cases[] = {
      {"a port that is not a whole number", ip(30), QStringLiteral("91a"), "is not a whole number"},
      {"a port below 1024", ip(30), QStringLiteral("80"), "Incorrect port"},
      {"an address without a dot", QStringLiteral("printer"), QStringLiteral("9100"), "has no \".\""},
      {"an address beyond loopback", QStringLiteral("192.168.1.7"), QStringLiteral("9100"), "Refused to connect to 192.168.1.7"},
      {"an empty port", QStringLiteral("10.0.0.1"), QStringLiteral(""), "not a whole number"},
  };
  page->deviceType = QStringLiteral("POS_PRINTER");
  for (const Case& c : cases) {
    page->addressText = c.address;
    page->portText = c.port;
    DebugLogCapture log;
    ASSERT_TRUE(run(page->manualSearch())) << c.name;
    expectIdle();
    EXPECT_TRUE(page->lastEarlyEnd.contains(QString::fromUtf8(c.why))) << c.name << ": " << page->lastEarlyEnd.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("The device search ended early: "))) << c.name;
    EXPECT_TRUE(page->foundDevices.empty()) << c.name;
  }
  EXPECT_TRUE(counting->hosts.isEmpty());

  // A sweep error event ends the automatic search after its phase's sweep.
  auto scripted = std::make_shared<testing::ScriptedConnector>();
  for (int n = 1; n <= 255; ++n) scripted->script(ip(n), discovery::ConnectOutcome::socketFailure(111, "refused"));
  scripted->script(ip(40), discovery::ConnectOutcome::socketFailure(10013, "access denied"));
  page->connector = scripted;
  page->manualMode = false;
  ASSERT_TRUE(run(page->scanNetwork()));
  expectIdle();
  EXPECT_TRUE(page->lastEarlyEnd.contains(QStringLiteral("10013")));
  // A sweep cannot be cancelled: the search ended at the error, its sweep still goes through every host.
  ASSERT_TRUE(testing::waitUntil([&] { return scripted->hosts.size() >= 255; }, std::chrono::seconds(30)));
  EXPECT_EQ(scripted->hosts.size(), 255);  // the Sber sweep only

  // Without a local address nothing is searched and nothing said.
  testing::LocalIpOverride none(QByteArray("not-an-address"));
  scripted->hosts.clear();
  ASSERT_TRUE(run(page->scanNetwork()));
  expectIdle();
  EXPECT_TRUE(page->lastEarlyEnd.isEmpty());
  EXPECT_TRUE(scripted->hosts.isEmpty());
}

// The host program of another make, or a test, answers the register methods itself.
class RegisterReplyTest : public DeviceScanTest {
 protected:
  void SetUp() override {
    DeviceScanTest::SetUp();
    engine::BinaryMessenger::connectSides(hostSide, appSide);
    page->printingMessenger = &appSide;
    engine::MethodChannel(&hostSide, QStringLiteral("online.zelmora.app/printingCommandsChannel"))
        .setMethodCallHandler([this](const engine::MethodCall& call, engine::MethodResult result) {
          calls.push_back(call.method);
          arguments.push_back(call.arguments);
          if (errorAnswer) {
            result.error("UNAVAILABLE", "no register");
          } else if (reply) {
            result.success(engine::EncodableValue(reply->toStdString()));
          } else {
            result.success(engine::EncodableValue());
          }
        });
  }
  engine::BinaryMessenger hostSide, appSide;
  std::optional<QString> reply;
  bool errorAnswer = false;
  QStringList calls;
  std::vector<engine::EncodableValue> arguments;
};

TEST_F(RegisterReplyTest, RepliesAddARegisterAtItsOwnAddressOrNothingOrEndTheSearch) {
  const QString good = QStringLiteral(
      R"({"ipAddress":"127.0.9.9","port":"5555","model":"АТОЛ 55Ф","macAddress":"0010650001","inn":"7701","organizationName":"ООО","taxationTypes":"OSN","address":"Москва","ofdName":"ОФД","errorString":null})");
  struct Case {
    const char* name;
    std::optional<QString> reply;
    bool channelError;
    std::optional<std::string> added;  // the record, or nothing
    bool ends;
  };
  const Case cases[] = {
      {"FAIL", QStringLiteral("FAIL"), false, std::nullopt, false},
      {"no text", std::nullopt, false, std::nullopt, false},
      {"a channel error", std::nullopt, true, std::nullopt, false},
      {"an errorString", QStringLiteral(R"({"errorString":"нет связи","ipAddress":"x"})"), false, std::nullopt, false},
      {"a whole reply", good, false, "ATOL - 127.0.9.9:5555 АТОЛ 55Ф 0010650001", false},
      {"not JSON", QStringLiteral("{oops"), false, std::nullopt, true},
      {"a value that is not a text", QStringLiteral(R"({"ipAddress":"127.0.9.9","port":5555})"), false, std::nullopt, true},
      {"no port", QStringLiteral(R"({"ipAddress":"127.0.9.9"})"), false, std::nullopt, true},
      {"a port that is not a number", QStringLiteral(R"({"ipAddress":"127.0.9.9","port":"55x"})"), false, std::nullopt, true},
  };
  for (const Case& c : cases) {
    reply = c.reply;
    errorAnswer = c.channelError;
    page->foundDevices.clear();
    bool ended = false;
    try {
      run(page->checkAndAddFiscalRegistrator(ip(16), 5555));
    } catch (const ScanEndedEarly&) {
      ended = true;
    }
    EXPECT_EQ(ended, c.ends) << c.name;
    if (c.added) {
      ASSERT_EQ(found().size(), 1u) << c.name;
      EXPECT_EQ(found()[0], *c.added) << c.name;
      EXPECT_EQ(page->foundDevices[0]->inn, QStringLiteral("7701"));
      EXPECT_EQ(page->foundDevices[0]->ofdName, QStringLiteral("ОФД"));
    } else {
      EXPECT_TRUE(page->foundDevices.empty()) << c.name;
    }
  }
  EXPECT_EQ(calls.front(), QStringLiteral("connectRegistratorAndGetInformation"));
  const engine::EncodableValue expectedArguments(engine::EncodableMap{
      {engine::EncodableValue("fiscalIp"), engine::EncodableValue(ip(16).toStdString())},
      {engine::EncodableValue("fiscalPort"), engine::EncodableValue(int64_t(5555))}});
  EXPECT_EQ(arguments.front(), expectedArguments);

  // The SHTRIKH twin takes its own method; a reply that ends the search ends it in the phase.
  reply = QStringLiteral("{oops");
  LanDevicePark park;
  ASSERT_TRUE(park.addListener(address(17), 7778));
  ASSERT_TRUE(park.addPrinter(address(14), 9100, Page::none));
  calls.clear();
  ASSERT_TRUE(run(page->scanNetwork()));
  expectIdle();
  EXPECT_EQ(calls, QStringList{QStringLiteral("connectRegistratorAndGetInformationStrikh")});
  EXPECT_TRUE(page->lastEarlyEnd.contains(QStringLiteral("not a JSON object")));
  EXPECT_TRUE(page->foundDevices.empty());  // the printers' phase never ran
}

TEST_F(DeviceScanTest, RelayBoxListsTakeTheirOwnRules) {
  // A second box that answers with scripted errors and a third one garbled.
  standin::RelayBoxStandIn second, third;
  ASSERT_EQ(second.start(5001, address(6)), 5001);
  ASSERT_EQ(third.start(5001, address(7)), 5001);
  auto box = [this](int n) {
    auto d = relayBoxDevice();
    d->ipAddress = ip(n);
    d->id = QStringLiteral("box-%1").arg(n);
    return d;
  };
  state->setDevices({relayBoxDevice(), box(6), box(7)});
  using Json = nlohmann::ordered_json;
  relayRegisters().add(QStringLiteral("SN-ONLY-MAC"), QStringLiteral("SHTRIKH")).information =
      Json{{"-serialNumber", nullptr}, {"inn", 7700000003LL}, {"taxationTypes", Json::array({1, 2})}};
  relayRegisters().add(QStringLiteral("NO-ID"), QStringLiteral("SHTRIKH")).information =
      Json{{"-serialNumber", nullptr}, {"-macAddress", nullptr}};
  auto answer = [](const char* body) { return standin::HttpAnswer::json(QByteArray(body)); };
  const QString path = QStringLiteral("/connectRegistratorAndGetInformation");
  second.http().queue("GET", path, answer(R"({"registrars":[{"model":"A","macAddress":"NOSUCCESS"}]})"));
  third.http().queue("GET", path, answer(R"({"success":true,"registrars":["not an object"]})"));
  second.http().queue("GET", path, answer(R"({"success":true,"errorString":"Касса не отвечает","registrars":[{"serialNumber":"X"}]})"));
  third.http().queue("GET", path, standin::HttpAnswer::text("not json"));

  DebugLogCapture log;
  ASSERT_TRUE(run(page->scanForUsbFiscals()));
  expectIdle();
  ASSERT_EQ(page->usbAtolDevices.size(), 1u);  // the first box only
  EXPECT_EQ(page->usbAtolDevices[0]->macAddress, QStringLiteral("00106500000001"));
  EXPECT_EQ(page->usbAtolDevices[0]->inn, QStringLiteral("7700000001"));
  EXPECT_FALSE(page->usbAtolDevices[0]->ipAddress);

  ASSERT_TRUE(run(page->scanForUsbFiscalsStrikh()));
  expectIdle();
  ASSERT_EQ(page->usbStrikhDevices.size(), 2u);
  EXPECT_EQ(page->usbStrikhDevices[0]->macAddress, QStringLiteral("0012000000000002"));
  EXPECT_EQ(page->usbStrikhDevices[1]->macAddress, QStringLiteral("SN-ONLY-MAC"));
  EXPECT_EQ(page->usbStrikhDevices[1]->inn, QStringLiteral("7700000003"));
  ASSERT_TRUE(page->usbStrikhDevices[1]->taxationTypes);
  EXPECT_EQ(*page->usbStrikhDevices[1]->taxationTypes, Json("[1,2]"));
  EXPECT_TRUE(log.contains(QStringLiteral("STRIKH discovery failed: Касса не отвечает")));
  EXPECT_TRUE(log.contains(QStringLiteral("ATOL discovery skipped a relay box")));

  // Both lists open the next network search's found devices, ATOL first.
  auto silent = std::make_shared<testing::ScriptedConnector>();
  for (int n = 1; n <= 255; ++n) silent->script(ip(n), discovery::ConnectOutcome::socketFailure(111, "refused"));
  page->connector = silent;
  ASSERT_TRUE(run(page->scanNetwork()));
  ASSERT_EQ(page->foundDevices.size(), 3u);
  EXPECT_EQ(page->foundDevices[0]->type, QStringLiteral("ATOL"));
  EXPECT_EQ(page->foundDevices[2]->macAddress, QStringLiteral("SN-ONLY-MAC"));
}

TEST_F(DeviceScanTest, TheDemoCloudsAutomaticSearchStartsWithTheDemoTerminal) {
  auto refusing = std::make_shared<testing::ScriptedConnector>();
  for (int n = 1; n <= 255; ++n) refusing->script(ip(n), discovery::ConnectOutcome::socketFailure(111, "refused"));
  page->connector = refusing;
  put("cloudPrefix", bank::sberDemoCloudPrefix);
  state->loadCloudPrefixFromStorage();
  ASSERT_TRUE(run(page->scanNetwork()));
  ASSERT_EQ(page->foundDevices.size(), 1u);
  EXPECT_TRUE(bank::SberDemo::marked(*page->foundDevices[0]));
  page->manualMode = true;
  page->deviceType = QStringLiteral("POS_PRINTER");
  page->portText = QStringLiteral("9100");
  ASSERT_TRUE(run(page->scanNetwork()));
  EXPECT_TRUE(page->foundDevices.empty());
}

TEST_F(DeviceScanTest, AutoRepairMovesABoundPrinterToTheAddressItsMacWasFoundAt) {
  auto bound = [](const char* id, const char* ip, const char* mac) {
    nlohmann::ordered_json row{{"_id", id}, {"type", "POS_PRINTER"}, {"name", id}, {"port", 9100},
                               {"bindedDateTime", "2024-05-01 10:00:00.000Z"}};
    if (ip) row["ipAddress"] = ip;
    if (mac) row["macAddress"] = mac;
    return sales::PrinterDevice::fromJson(row, QString::fromLatin1(id));
  };
  const std::string old = ip(31).toStdString();
  auto moved = bound("p-moved", old.c_str(), "001A2B3C4D5E");
  auto noMac = bound("p-nomac", old.c_str(), nullptr);
  auto noIp = bound("p-noip", nullptr, "001A2B3C4D5E");
  auto otherCase = bound("p-case", old.c_str(), "001a2b3c4d5e");
  state->setDevices({relayBoxDevice(), moved, noMac, noIp, otherCase});
  LanDevicePark park;
  ASSERT_TRUE(park.addPrinter(address(14), 9100, Page::modelAndMac, QStringLiteral("XP-80C"), QStringLiteral("00 1A 2B 3C 4D 5E")));
  int reloads = 0;
  page->loadDevices = [&reloads]() -> QCoro::Task<void> {
    ++reloads;
    co_return;
  };
  ASSERT_TRUE(run(page->autoRepair()));
  ASSERT_TRUE(testing::waitUntil([&] { return reloads == 1; }, std::chrono::seconds(20)));
  EXPECT_EQ(moved->ipAddress, ip(14));
  ASSERT_TRUE(moved->bindedDateTime);
  EXPECT_TRUE(moved->bindedDateTime->isUtc());
  EXPECT_EQ(noMac->ipAddress, ip(31));
  EXPECT_FALSE(noIp->ipAddress);
  EXPECT_EQ(otherCase->ipAddress, ip(31));
  const auto saves = mobile.http().requestsTo(QStringLiteral("/device"));
  ASSERT_EQ(saves.size(), 1u);
  const auto body = nlohmann::ordered_json::parse(saves[0].body.toStdString());
  EXPECT_EQ(body.at("newIpAddress"), ip(14).toStdString());
  EXPECT_EQ(body.at("device").at("_id"), "p-moved");
  EXPECT_TRUE(body.at("printPrecheckSwitch").is_boolean());
  // The found printer is now bound at its address: the page no longer lists it.
  EXPECT_TRUE(page->getFilteredDevices().empty());
}

TEST_F(DeviceScanTest, AnAutoRepairSaveTheRegistryRefusesLeavesTheDeviceAsItWas) {
  auto moved = sales::PrinterDevice::fromJson(
      nlohmann::ordered_json{{"_id", "p-1"}, {"type", "POS_PRINTER"}, {"ipAddress", ip(31).toStdString()}, {"macAddress", "AA"}},
      QStringLiteral("p-1"));
  state->setDevices({moved});
  auto f = std::make_shared<sales::PrinterDevice>();
  f->type = QStringLiteral("POS_PRINTER");
  f->ipAddress = ip(14);
  f->macAddress = QStringLiteral("AA");
  for (int i = 0; i < 3; ++i) mobile.http().queue("POST", QStringLiteral("/device"), standin::HttpAnswer::json("{}", 500));
  ASSERT_TRUE(run(page->autoFix({f})));
  EXPECT_EQ(moved->ipAddress, ip(31));
  EXPECT_FALSE(moved->bindedDateTime);
}

TEST_F(DeviceScanTest, FoundDevicesAtABoundAddressOrMacAreNotListed) {
  auto device = [](const char* type, std::optional<const char*> ip, std::optional<const char*> mac) {
    auto d = std::make_shared<sales::PrinterDevice>();
    d->type = QString::fromLatin1(type);
    if (ip) d->ipAddress = QString::fromLatin1(*ip);
    if (mac) d->macAddress = QString::fromLatin1(*mac);
    return d;
  };
  state->setDevices({device("POS_PRINTER", "127.0.0.14", "AA"), device("ATOL", std::nullopt, "SN1")});
  page->foundDevices = {device("POS_PRINTER", "127.0.0.14", "BB"), device("ATOL", std::nullopt, "SN1"),
                        device("ATOL", std::nullopt, "SN2"), device("POS_PRINTER", "127.0.0.15", ""),
                        device("BANK_TERMINAL", "127.0.0.16", std::nullopt)};
  const auto shown = page->getFilteredDevices();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0]->macAddress, QStringLiteral("SN2"));
  EXPECT_EQ(shown[1]->ipAddress, QStringLiteral("127.0.0.15"));
  EXPECT_EQ(shown[2]->ipAddress, QStringLiteral("127.0.0.16"));
}

TEST_F(DeviceScanTest, ASearchThatOutlivesThePageChangesNothing) {
  LanDevicePark park;
  ASSERT_TRUE(park.addSber(address(11)));
  QCoro::Task<void> running = page->scanNetwork();
  page->mounted = false;
  const std::weak_ptr<DevicesPageState> weak = page;
  page.reset();  // the page is gone; the search keeps the state until it ends
  ASSERT_TRUE(run(std::move(running)));
  EXPECT_TRUE(weak.expired());
  page = DevicesPageState::create(*state);
}

}  // namespace
}  // namespace zelmora::ui
