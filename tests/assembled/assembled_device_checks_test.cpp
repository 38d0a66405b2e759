// The assembled terminal's devices page in real time: signed in by touch, the
// page opened from the settings card, and the cards' own checks tapped one
// after another: the InPas terminal's connection test and totals, the kiosk's
// totals and the PBF terminal's settlement (each answered after interim
// heads), the ATOL register's test receipt through the relay box and the
// receipt printer's test receipt, each checked at its peer. Then the devices
// at work, each answering after "100 Continue": the Sber terminal unbound by
// touch, a check paid by card at the PBF terminal (the venue's office has put
// it and the kiosk under the first legal entity); the PBF terminal unbound, the
// check returned from the journal with its card part at the kiosk. The program
// alive at the end.

#include "assembled/assembled_terminal.h"

#include "components/checks_list/checks_list_with_refresher.h"
#include "components/device_item/device_item.h"
#include "components/payment_method_item.h"
#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/printer_device.h"
#include "screens/settings/settings_cards.h"
#include "screens/settings/settings_item.h"

#include <QCheckBox>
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
    return tapFound([&] { return bringIntoView(deviceId, button); }, 60);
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
  // The venue's office puts the PBF terminal and the kiosk under the first legal entity, whose
  // card payments and returns then may go to them.
  const Json moved = _standIns->cloudJson(
      QStringLiteral("/standIn/deviceFields"),
      Json{{"devices", Json::array({Json{{"_id", "demo-device-pbf"}, {"businessUnitId", "demo-bu-1"}},
                                    Json{{"_id", "demo-device-kiosk"}, {"businessUnitId", "demo-bu-1"}}})}});
  ASSERT_EQ(moved.value("result", ""), "success") << moved.dump();
  ASSERT_TRUE(signIn()) << screen();
  // The УСТРОЙСТВА card of the settings grid, by the page it opens.
  const auto openDevicesPage = [&] {
    return openSettingsRoute(QString::fromLatin1(ui::kDevicesPage), QStringLiteral("devicesPage"), 40);
  };
  ASSERT_TRUE(openDevicesPage()) << screen();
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

  // The Sber terminal unbound by touch: the first legal entity's card payments go to the PBF terminal.
  AppStateModel* model = AppStateModel::instance();
  ASSERT_TRUE(model);
  const auto bound = [&](const QString& deviceId) {
    for (const auto& d : model->devices())
      if (d && d->id == deviceId) return true;
    return false;
  };
  const auto unbind = [&](const QString& deviceId) {
    if (!tapCardButton(deviceId, QStringLiteral("deviceButtonUnbind"))) return false;
    return waitFor([&] { return !bound(deviceId) && !deviceCard(*_finger, deviceId); }, 40);
  };
  const QString sber = QStringLiteral("demo-device-sber");
  ASSERT_TRUE(unbind(sber)) << screen();
  shot(QStringLiteral("sber-unbound"));
  const auto leaveToHome = [&] {
    for (int step = 0; step < 4 && !_finger->byName(QStringLiteral("btm_app_bar")); ++step) {
      if (!tapName(QStringLiteral("backButton"), 5)) return false;
      waitFor([&] { return _finger->byName(QStringLiteral("btm_app_bar")) != nullptr; }, 2);
    }
    return _finger->byName(QStringLiteral("btm_app_bar")) != nullptr;
  };
  ASSERT_TRUE(leaveToHome()) << screen();

  // A borscht paid by card: the PBF terminal's answer comes after "100 Continue".
  ASSERT_TRUE(tapTab(QStringLiteral("Касса"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("tableMode"), 30)) << screen();
  ASSERT_TRUE(openShiftsAt(QStringLiteral("guestTable_demo-table-1"))) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("openCheckButton"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("checkSelector"), 30)) << screen();
  ASSERT_TRUE(tapTile(QStringLiteral("Супы"))) << screen();
  ASSERT_TRUE(tapTile(QStringLiteral("Борщ с говядиной"))) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("confirmLineButton"))) << screen();
  ASSERT_TRUE(waitFor([&] { return footerTotal().contains(QStringLiteral("390")); })) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("sendToKitchenButton"))) << screen();
  ASSERT_TRUE(waitFor([&] {
    QWidget* b = _finger->byName(QStringLiteral("precheckButton"));
    return _finger->byName(QStringLiteral("payButton")) || (b && b->isEnabled());
  }, 60)) << screen();
  if (!_finger->byName(QStringLiteral("payButton"))) {
    ASSERT_TRUE(tapName(QStringLiteral("precheckButton"))) << screen();
  }
  ASSERT_TRUE(tapName(QStringLiteral("payButton"), 30)) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("paymentMethods"))) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("paymentMethod_card"))) << screen();
  ASSERT_TRUE(waitFor([&] {
    auto* card = qobject_cast<ui::PaymentMethodItem*>(_finger->byName(QStringLiteral("paymentMethod_card")));
    return card && card->amountText().contains(QStringLiteral("390"));
  })) << screen();
  const Json saleInterim = _standIns->bankPost(QStringLiteral("/standIn/interimHeads"),
                                               Json{{"device", "pbf"}, {"operation", "sale"}, {"codes", {100}}});
  ASSERT_EQ(saleInterim.value("result", ""), "success") << saleInterim.dump();
  ASSERT_TRUE(waitFor([&] {
    QWidget* b = _finger->byName(QStringLiteral("payButton"));
    return b && b->isEnabled();
  }, 30)) << screen();
  shot(QStringLiteral("payment-by-card"));
  ASSERT_TRUE(tapName(QStringLiteral("payButton"))) << screen();
  ASSERT_TRUE(waitForText(tr(QStringLiteral("Успешная оплата!")), 90)) << screen();
  shot(QStringLiteral("paid-at-pbf"));
  ASSERT_TRUE(waitForName(QStringLiteral("tableMode"), 60)) << screen();
  // The check closed with the PBF terminal's reference number: the approval was read, not an unknown outcome.
  const auto paidCheck = [&]() -> std::shared_ptr<sales::Check> {
    for (const auto& check : model->getLocalChecks())
      if (check && check->closedDateTime && !check->deleted.value_or(false))
        for (const auto& group : check->fiscalGroups)
          if (group && group->bankPaymentRRN && group->bankPaymentRRN->startsWith(u'6')) return check;
    return nullptr;
  };
  ASSERT_TRUE(waitFor([&] { return paidCheck() != nullptr; }, 30)) << screen();
  const QString checkName = paidCheck()->checkTechnicalName;
  const auto pbfOperations = [&](const char* operation) {
    int n = 0;
    for (const Json& t : _standIns->bankOperations().value("pbf", Json::array()))
      if (t.is_object() && t.value("request", Json::object()).value("operation", std::string()) == operation) ++n;
    return n;
  };
  EXPECT_EQ(pbfOperations("sale"), 1) << "the purchase went out once: " << _standIns->bankOperations().dump();
  const auto receiptsAt = [&](const char* path) {
    int n = 0;
    for (const Json& r : _standIns->registerJournal().value("receipts", Json::array()))
      if (r.value("path", std::string()) == path) ++n;
    return n;
  };
  EXPECT_TRUE(waitFor([&] { return receiptsAt("/printFiscalCheck") == 1; }, 30)) << _standIns->registerJournal().dump();
  pumpEvents(std::chrono::milliseconds(1000));
  EXPECT_EQ(receiptsAt("/printFiscalCheck"), 1) << _standIns->registerJournal().dump();

  // The PBF terminal unbound: the check's return goes to the kiosk, whose answers come after "100 Continue".
  ASSERT_TRUE(openDevicesPage()) << screen();
  ASSERT_TRUE(unbind(pbf)) << screen();
  shot(QStringLiteral("pbf-unbound"));
  ASSERT_TRUE(leaveToHome()) << screen();
  ASSERT_TRUE(tapTab(QStringLiteral("Чеки"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("checksPage"), 20)) << screen();
  const auto inCheckCard = [&](const char* name) -> QWidget* {
    auto* list = _window->findChild<ui::ChecksListWithRefresher*>();
    auto* card = list ? list->card(checkName) : nullptr;
    if (!card) return nullptr;
    for (auto* w : card->findChildren<QWidget*>(QString::fromLatin1(name)))
      if (w->isVisible()) return w;
    return nullptr;
  };
  // The card opens by its header; a tap its list's rebuild took is made again.
  ASSERT_TRUE(tapUntil([&] { return inCheckCard("checkCardHeader"); },
                       [&] { return inCheckCard("checkActionReturn") != nullptr; }, 40))
      << screen();
  ASSERT_TRUE(tapFound([&] { return inCheckCard("checkActionReturn"); })) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("fiscalReturnSheet"), 20)) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("fiscalReturnLineName"))) << screen();
  ASSERT_TRUE(waitFor([&] {
    auto* line = qobject_cast<QCheckBox*>(_finger->byName(QStringLiteral("fiscalReturnLineCheck")));
    return line && line->isChecked();
  })) << screen();
  const Json kioskContinue = _standIns->bankPost(QStringLiteral("/standIn/interimHeads"),
                                                 Json{{"device", "kiosk"}, {"codes", {100}}});
  ASSERT_EQ(kioskContinue.value("result", ""), "success") << kioskContinue.dump();
  shot(QStringLiteral("return-sheet"));
  ASSERT_TRUE(tapName(QStringLiteral("fiscalReturnButton"))) << screen();
  const auto kioskStarts = [&] { return _standIns->bankOperations().value("kioskRefundStarts", Json::array()).size(); };
  ASSERT_TRUE(waitFor([&] { return kioskStarts() >= 1; }, 40)) << screen();
  // The kiosk's start read as started: the return runs on to its receipt at the register.
  EXPECT_TRUE(waitFor([&] { return receiptsAt("/printFiscalReturn") == 1; }, 90)) << _standIns->registerJournal().dump();
  EXPECT_TRUE(waitFor([&] { return !_finger->byName(QStringLiteral("fiscalReturnSheet")); }, 30)) << screen();
  pumpEvents(std::chrono::milliseconds(1000));
  shot(QStringLiteral("returned-at-kiosk"));
  EXPECT_EQ(kioskStarts(), 1u) << "the refund went out once: " << _standIns->bankOperations().dump();
  EXPECT_EQ(receiptsAt("/printFiscalReturn"), 1) << _standIns->registerJournal().dump();
  EXPECT_EQ(pbfOperations("refund"), 0) << _standIns->bankOperations().dump();
  EXPECT_TRUE(_standIns->running());
  EXPECT_TRUE(_window->isVisible());
}

constexpr const char* kDeviceChecks = "TouchTerminal.DISABLED_DeviceChecks";

}  // namespace

TEST(AssembledTerminal, DeviceChecksInRussian) { runInChild(kDeviceChecks, "ru", "ru_RU.UTF-8", "127.0.0.74"); }
TEST(AssembledTerminal, DeviceChecksInEnglish) { runInChild(kDeviceChecks, "en", "C.UTF-8", "127.0.0.75"); }

}  // namespace zelmora::testing
