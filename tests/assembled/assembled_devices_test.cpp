// The assembled terminal's devices page: signed in by touch, the settings
// opened from the page header, the devices card tapped, and "discover all
// devices" run against the LAN-device park (bank terminals, printers with and
// without their web page, plain listeners) on a loopback /24 of this run's
// own, the found devices listed as cards.

#include "assembled/assembled_terminal.h"

#include "components/device_item/device_item.h"
#include "keyboard/text_controller.h"
#include "keyboard/text_view.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "screens/devices/devices_page.h"
#include "screens/settings/settings_cards.h"

#include <QFontMetricsF>

#include <QHostAddress>
#include <QScrollArea>
#include <QScrollBar>

#include <set>

namespace zelmora::testing {
namespace {

// The park's /24: 127.<last part of the run's address>.0, so the Russian and
// the English runs, and every other run, sweep hosts of their own.
QString parkSubnet() {
  const QString address = qEnvironmentVariable("ZELMORA_ASSEMBLED_ADDRESS", QStringLiteral("127.0.0.86"));
  return QStringLiteral("127.") + address.section(u'.', 3, 3) + u'.' + runAddress(address).section(u'.', 2, 2);
}

class DevicePark {
 public:
  bool start(const QString& subnet, int pagePort) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZELMORA_LOCAL_IP"), subnet + QStringLiteral(".1"));
    env.insert(QStringLiteral("ZELMORA_PRINTER_PAGE_PORT"), QString::number(pagePort));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    _process.setProcessEnvironment(env);
    _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    _process.start(buildDir() + QStringLiteral("/tools/lan_devices/standin_lan_devices"), {});
    if (!_process.waitForStarted(5000)) return false;
    QElapsedTimer since;
    since.start();
    while (!portListens(subnet + QStringLiteral(".17"), 7778)) {
      if (since.elapsed() > 10000 || _process.state() != QProcess::Running) return false;
      QThread::msleep(50);
    }
    return true;
  }
  ~DevicePark() {
    if (_process.state() == QProcess::NotRunning) return;
    _process.terminate();
    if (!_process.waitForFinished(3000)) _process.kill();
    _process.waitForFinished(1000);
  }

 private:
  QProcess _process;
};

TEST_F(TouchTerminal, DISABLED_DevicesPageFindsTheParkOnItsSubnet) {
  const QString subnet = parkSubnet();
  const int pagePort = 18000 + subnet.section(u'.', 1, 1).toInt();
  DevicePark park;
  ASSERT_TRUE(park.start(subnet, pagePort)) << "the LAN-device park did not start on " << subnet.toStdString();
  // The terminal's own address on the park's /24: the sweep covers it and nothing else.
  qputenv("ZELMORA_LOCAL_IP", (subnet + QStringLiteral(".1")).toUtf8());
  qputenv("ZELMORA_PRINTER_PAGE_PORT", QByteArray::number(pagePort));

  ASSERT_TRUE(signIn(QStringLiteral("demo"), true)) << "the sign-in typed with Enter: " << screen();
  ASSERT_TRUE(tapName(QStringLiteral("settingsButton"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("settingsGrid"), 30)) << screen();
  ASSERT_TRUE(openSettingsRoute(QString::fromLatin1(ui::kDevicesPage), QStringLiteral("devicesPage"), 30)) << screen();
  ASSERT_TRUE(waitForText(tr(QStringLiteral("ОБНАРУЖИТЬ ВСЕ УСТРОЙСТВА")), 20)) << screen();
  shot(QStringLiteral("devices-page"));
  // The bound list, once loaded: its cards stay the same objects and the list where it was
  // through the search, the passes that run meanwhile and the printer's form.
  ASSERT_TRUE(waitFor([&] {
    auto* list = qobject_cast<ui::DevicesListWithRefresher*>(_finger->byName(QStringLiteral("devicesListWithRefresher")));
    return list && !list->isRefreshing();
  }, 30)) << screen();
  pumpEvents(_still);
  const auto boundCards = [&] {
    std::set<QObject*> cards;
    if (QWidget* list = _finger->byName(QStringLiteral("devicesListWithRefresher")))
      for (auto* card : list->findChildren<ui::DeviceItem*>()) cards.insert(card);
    return cards;
  };
  const auto boundScroll = [&] {
    auto* scroll = qobject_cast<QScrollArea*>(_finger->byName(QStringLiteral("devicesBoundScroll")));
    return scroll ? scroll->verticalScrollBar()->value() : -1;
  };
  const std::set<QObject*> cardsBefore = boundCards();
  const int scrollBefore = boundScroll();
  ASSERT_FALSE(cardsBefore.empty()) << screen();
  // The bound list loads first and the page is built again: the tap that starts the search is
  // made until the search shows.
  ASSERT_TRUE(tapNameUntil(QStringLiteral("devicesDiscoverAll"),
                           [&] { return _finger->byName(QStringLiteral("devicesSearchProgress")) != nullptr; }))
      << screen();
  // The sweeps end; the found devices are the park's.
  // The search is over when "discover all" can be tapped again (the page is rebuilt on every find).
  ASSERT_TRUE(waitFor([&] {
    QWidget* all = _finger->byName(QStringLiteral("devicesDiscoverAll"));
    return all && all->isEnabled() && !_finger->byName(QStringLiteral("devicesSearchProgress"));
  }, 240)) << screen();
  pumpEvents(std::chrono::milliseconds(1000));
  QStringList models;
  QStringList addresses;
  auto* found = waitForName(QStringLiteral("devicesFoundContent"), 10);
  ASSERT_NE(found, nullptr) << screen();
  for (auto* item : found->findChildren<ui::DeviceItem*>()) {
    if (!item->isVisible() || !item->device()) continue;
    models << item->device()->model.value_or(QString());
    addresses << item->device()->ipAddress.value_or(QString());
  }
  EXPECT_GE(models.size(), 5) << models.join(u',').toStdString() << " at " << addresses.join(u',').toStdString();
  EXPECT_TRUE(models.contains(QStringLiteral("Принтер XP"))) << models.join(u',').toStdString();
  EXPECT_TRUE(models.contains(QStringLiteral("Принтер (неизвестная модель)"))) << models.join(u',').toStdString();
  // Only the park's hosts were found: the sweep kept to its /24.
  for (const QString& a : addresses) {
    if (!a.isEmpty()) {
      EXPECT_TRUE(a.startsWith(subnet + u'.')) << a.toStdString();
    }
  }
  // The page's header names the model up to its first "-" ("XP-80C").
  // The bank terminals of the park: .11 Sber, .12 InPas, .13 PBF (one, though it answers on two ports).
  for (const char* host : {".11", ".12", ".13"}) {
    EXPECT_EQ(addresses.count(subnet + QString::fromLatin1(host)), 1) << host << " " << addresses.join(u',').toStdString();
  }
  shot(QStringLiteral("devices-found"));

  // A found printer's form: its name typed on the panel key by key stays in the one field.
  const auto printerCard = [&]() -> ui::DeviceItem* {
    for (auto* item : _window->findChildren<ui::DeviceItem*>())
      if (item->isVisible() && item->device() && item->device()->model == u"Принтер XP") return item;
    return nullptr;
  };
  const auto printerButton = [&](const char* name) -> QWidget* {
    ui::DeviceItem* card = printerCard();
    QWidget* b = card ? card->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
    return b && b->isVisible() ? b : nullptr;
  };
  ASSERT_TRUE(tapFound([&] { return printerButton("deviceButtonConnect"); })) << screen();
  ASSERT_TRUE(waitFor([&] { return printerButton("deviceButtonBind") != nullptr; })) << screen();
  const auto named = [&](const QString& name) {
    return waitFor([&] { return printerCard() && printerCard()->deviceName == name; });
  };
  ASSERT_TRUE(typeInto(QStringLiteral("deviceNameField"), QStringLiteral("Ба"))) << screen();
  ASSERT_TRUE(named(QStringLiteral("Ба"))) << screen();  // the card takes the name after a pause in the typing
  // The typing goes on after the pause without a new tap: the field kept its place and its focus.
  ASSERT_TRUE(typeOnPanelOf(_finger->byName(QStringLiteral("deviceNameField")), QStringLiteral("р"))) << screen();
  ASSERT_TRUE(named(QStringLiteral("Бар"))) << screen();
  EXPECT_EQ(printerCard()->nameText()->text(), QStringLiteral("Бар"));
  shot(QStringLiteral("devices-found-printer-named"));
  closeKeyboard();
  ASSERT_TRUE(tapFound([&] { return printerButton("deviceButtonCancel"); })) << screen();
  ASSERT_TRUE(waitFor([&] { return printerCard() && !printerCard()->isEditing; })) << screen();
  ASSERT_NE(_finger->byName(QStringLiteral("devicesPage")), nullptr);
  EXPECT_TRUE(boundCards() == cardsBefore) << "the bound cards were made anew under the finger";
  EXPECT_EQ(boundScroll(), scrollBefore);

  // "Find by address": a five-digit port typed shows whole in its field.
  ASSERT_TRUE(tapName(QStringLiteral("devicesFindByAddress"))) << screen();
  ASSERT_TRUE(typeInto(QStringLiteral("devicesPortField"), QStringLiteral("19101"))) << screen();
  {
    auto* port = qobject_cast<keyboard::VirtualKeyboardTextField*>(_finger->byName(QStringLiteral("devicesPortField")));
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->options().controller->text(), QStringLiteral("19101"));
    const int area = port->textView()->width() - port->options().innerPadding.left() - port->options().innerPadding.right();
    EXPECT_LT(QFontMetricsF(port->textView()->font()).horizontalAdvance(QStringLiteral("19101")) + 2, area) << "the port is cut";
  }
  shot(QStringLiteral("devices-port-typed"));
  closeKeyboard();
  ASSERT_TRUE(tapName(QStringLiteral("devicesCancelManual"))) << screen();
  // Left by the back arrow, as the other pages of the settings.
  ASSERT_TRUE(tapName(QStringLiteral("backButton"))) << screen();
  ASSERT_TRUE(waitFor([&] { return !_finger->byName(QStringLiteral("devicesPage")); }, 10)) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("settingsGrid"), 10)) << screen();
  shot(QStringLiteral("devices-left"));
}

constexpr const char* kDevices = "TouchTerminal.DISABLED_DevicesPageFindsTheParkOnItsSubnet";

}  // namespace

TEST(AssembledTerminal, DevicesInRussian) { runInChild(kDevices, "ru", "ru_RU.UTF-8", "127.0.0.86"); }
TEST(AssembledTerminal, DevicesInEnglish) { runInChild(kDevices, "en", "C.UTF-8", "127.0.0.87"); }

}  // namespace zelmora::testing
