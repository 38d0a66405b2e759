// The assembled terminal's devices page in real time: signed in by touch, the
// page opened from the settings card, and the cards' own checks tapped one
// after another: the InPas terminal's connection test and totals, the kiosk's
// totals and the PBF terminal's settlement (each answered after interim
// heads), the ATOL register's test receipt through the relay box and the
// receipt printer's test receipt, each checked at its peer, the program alive
// at the end.

#include "assembled/assembled_terminal.h"

#include "components/device_item/device_item.h"
#include "records/printer_device.h"
#include "screens/settings/settings_cards.h"
#include "screens/settings/settings_item.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

namespace zelmora::testing {
namespace {

// The enabled button `button` of the card of the device `deviceId`.
QWidget* cardButton(const Finger& finger, const QString& deviceId, const QString& button) {
  return finger.find([&](QWidget* w) {
    if (w->objectName() != button || !qobject_cast<QPushButton*>(w) || !w->isEnabled()) return false;
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
      if (auto* card = qobject_cast<ui::DeviceItem*>(p)) return card->device()->id == deviceId;
    return false;
  });
}

ui::DeviceItem* deviceCard(const Finger& finger, const QString& deviceId) {
  return qobject_cast<ui::DeviceItem*>(finger.find([&](QWidget* w) {
    auto* c = qobject_cast<ui::DeviceItem*>(w);
    return c && c->device()->id == deviceId;
  }));
}

TEST_F(TouchTerminal, DISABLED_DeviceChecks) {
  // The bound list is longer than the screen: its scroll bar is tapped below or above its
  // handle, a page at a time, until the card's button is in full view.
  const auto bringIntoView = [&](const QString& deviceId, const QString& button) -> QWidget* {
    for (int page = 0; page < 40; ++page) {
      QWidget* w = cardButton(*_finger, deviceId, button);
      auto* bar = qobject_cast<QScrollBar*>(_finger->find([](QWidget* x) {
        auto* b = qobject_cast<QScrollBar*>(x);
        if (!b || b->orientation() != Qt::Vertical) return false;
        for (QWidget* p = b->parentWidget(); p; p = p->parentWidget())
          if (p->objectName() == u"devicesListWithRefresher") return true;
        return false;
      }));
      if (!bar) return w && _finger->seen(w) ? w : nullptr;
      QWidget* view = bar->parentWidget()->parentWidget();
      const QRect inner(view->mapTo(_window.get(), QPoint()), view->size());
      if (w && _finger->seen(w) && inner.contains(QRect(w->mapTo(_window.get(), QPoint()), w->size()))) return w;
      // Where the card stands, shown or not: the page to turn is towards it.
      ui::DeviceItem* card = nullptr;
      for (auto* c : _window->findChildren<ui::DeviceItem*>())
        if (c->isVisibleTo(view) && c->device()->id == deviceId) card = c;
      if (!card) return nullptr;
      const bool down = card->mapTo(_window.get(), QPoint(0, card->height() / 2)).y() > inner.center().y();
      if ((down && bar->value() == bar->maximum()) || (!down && bar->value() == bar->minimum())) return nullptr;
      // The track beside the handle, clear of the arrows.
      _finger->tapAt(bar->mapTo(_window.get(), QPoint(bar->width() / 2, down ? bar->height() - 24 : 24)));
      pumpEvents(std::chrono::milliseconds(400));
    }
    return nullptr;
  };
  const auto tapCardButton = [&](const QString& deviceId, const QString& button) {
    QWidget* w = nullptr;
    if (!waitFor([&] { return (w = bringIntoView(deviceId, button)) != nullptr; }, 60)) return false;
    pumpEvents(_still);
    w = bringIntoView(deviceId, button);
    return w && _finger->tap(w);
  };
  // Waits for the dialog with that text, saves the screen and closes it with ОК.
  const auto dialogShows = [&](const QString& russian, const QString& step) {
    if (!waitForText(tr(russian), 40)) return false;
    pumpEvents(std::chrono::milliseconds(400));
    shot(step);
    return tapText(QStringLiteral("ОК"));
  };
  const auto idle = [&](const QString& deviceId) {
    return waitFor([&] {
      ui::DeviceItem* card = deviceCard(*_finger, deviceId);
      return card && !card->isLoading && !card->isCheckingTotals;
    }, 40);
  };
  ASSERT_TRUE(signIn()) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("settingsButton"))) << screen();
  // The УСТРОЙСТВА card of the settings grid, by the page it opens.
  ui::SettingsItem* devices = nullptr;
  ASSERT_TRUE(waitFor([&] {
    devices = qobject_cast<ui::SettingsItem*>(_finger->find([](QWidget* w) {
      auto* item = qobject_cast<ui::SettingsItem*>(w);
      return item && item->card().route == QLatin1String(ui::kDevicesPage);
    }));
    return devices != nullptr;
  })) << screen();
  pumpEvents(_still);
  ASSERT_TRUE(_finger->tap(devices)) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("devicesPage"), 30)) << screen();
  shot(QStringLiteral("devices-page"));

  // The InPas terminal: ТЕСТ СВЯЗИ, then СВЕРКА ИТОГОВ.
  const QString inpas = QStringLiteral("demo-device-inpas");
  ASSERT_TRUE(tapCardButton(inpas, QStringLiteral("deviceButtonTestConnection"))) << screen();
  ASSERT_TRUE(dialogShows(QStringLiteral("Связь установлена."), QStringLiteral("inpas-connected"))) << screen();
  ASSERT_TRUE(idle(inpas)) << screen();
  ASSERT_TRUE(tapCardButton(inpas, QStringLiteral("deviceButtonTotals"))) << screen();
  ASSERT_TRUE(dialogShows(QStringLiteral("Сверка итогов прошла успешно."), QStringLiteral("inpas-totals"))) << screen();
  ASSERT_TRUE(idle(inpas)) << screen();
  const Json operations = _standIns->bankOperations();
  std::vector<std::string> asked;
  for (const Json& fields : operations.value("inPas", Json::array())) asked.push_back(fields.value("25", ""));
  EXPECT_EQ(asked, (std::vector<std::string>{"26", "59"})) << operations.dump();

  // The kiosk's totals, with the slip it printed; its answer comes after "100 Continue" and "102 Processing".
  const Json kioskInterim = _standIns->bankPost(QStringLiteral("/standIn/interimHeads"),
                                                Json{{"device", "kiosk"}, {"codes", {100, 102}}});
  ASSERT_EQ(kioskInterim.value("result", ""), "success") << kioskInterim.dump();
  ASSERT_TRUE(tapCardButton(QStringLiteral("demo-device-kiosk"), QStringLiteral("deviceButtonTotals"))) << screen();
  ASSERT_TRUE(dialogShows(QStringLiteral("Сверка итогов прошла успешно."), QStringLiteral("kiosk-totals"))) << screen();
  ASSERT_TRUE(idle(QStringLiteral("demo-device-kiosk"))) << screen();

  // The PBF terminal's settlement, sent once, answered after "100 Continue": its slip is shown.
  const Json pbfInterim = _standIns->bankPost(QStringLiteral("/standIn/interimHeads"),
                                              Json{{"device", "pbf"}, {"operation", "closebatch"}, {"codes", {100}}});
  ASSERT_EQ(pbfInterim.value("result", ""), "success") << pbfInterim.dump();
  const QString pbf = QStringLiteral("demo-device-pbf");
  ASSERT_TRUE(tapCardButton(pbf, QStringLiteral("deviceButtonTotals"))) << screen();
  ASSERT_TRUE(waitFor([&] {
    auto* message = qobject_cast<QLabel*>(_finger->byName(QStringLiteral("dialogMessage")));
    return message && message->text().contains(QStringLiteral("Итоги совпали"));
  }, 40)) << screen();
  pumpEvents(std::chrono::milliseconds(400));
  shot(QStringLiteral("pbf-totals"));
  ASSERT_TRUE(tapText(QStringLiteral("ОК"))) << screen();
  ASSERT_TRUE(idle(pbf)) << screen();
  const Json settled = _standIns->bankOperations();
  ASSERT_EQ(settled.value("pbf", Json::array()).size(), 1u) << "the settlement went out once: " << settled.dump();
  EXPECT_EQ(settled["pbf"][0]["request"]["operation"], "closebatch") << settled.dump();

  // The ATOL register without an address prints its test receipt through the relay box.
  ASSERT_TRUE(tapCardButton(QStringLiteral("demo-device-atol"), QStringLiteral("deviceButtonTestCheck"))) << screen();
  ASSERT_TRUE(idle(QStringLiteral("demo-device-atol"))) << screen();
  const Json journal = _standIns->registerJournal();
  EXPECT_NE(journal.dump().find("printTestCheck"), std::string::npos) << journal.dump();

  // The receipt printer's test receipt, in its code page.
  const qsizetype before = _standIns->printedJobs().size();
  ASSERT_TRUE(tapCardButton(QStringLiteral("demo-device-kitchen"), QStringLiteral("deviceButtonTestCheck"))) << screen();
  ASSERT_TRUE(idle(QStringLiteral("demo-device-kitchen"))) << screen();
  ASSERT_TRUE(waitFor([&] { return _standIns->printedJobs().size() > before; }, 20));
  const QByteArray job = _standIns->printedJobs().last();
  EXPECT_TRUE(job.contains(QByteArray("\x92\xA5\xE1\xE2\xAE\xA2\xEB\xA9\x20\xE7\xA5\xAA"))) << job.toHex(' ').toStdString();
  shot(QStringLiteral("devices-page-after-checks"));
  EXPECT_TRUE(_standIns->running());
  EXPECT_TRUE(_window->isVisible());
}

constexpr const char* kDeviceChecks = "TouchTerminal.DISABLED_DeviceChecks";

}  // namespace

TEST(AssembledTerminal, DeviceChecksInRussian) { runInChild(kDeviceChecks, "ru", "ru_RU.UTF-8", "127.0.0.74"); }
TEST(AssembledTerminal, DeviceChecksInEnglish) { runInChild(kDeviceChecks, "en", "C.UTF-8", "127.0.0.75"); }

}  // namespace zelmora::testing
