// The assembled terminal in real time: the host's window and engine over the
// app in this process at 1920×1080, the stand-in programs as child processes,
// the real clock with its timers and full passes, every step a tap or a
// scanner burst, from the sign-in to the closing of both shifts (their figures
// on the cards, in the store and in the closing; the X and Z reports at the
// register). Once in Russian and once in English (the system locale
// chooses the interface language), each in a process of its own: the app's
// entry runs once per process.

#include "assembled/assembled_terminal.h"

#include "engine/plugins/audio_player_plugin.h"
#include "engine_bridge.h"
#include "host/host_window.h"
#include "keyboard/text_controller.h"
#include "screens/home/home_tab_bar.h"
#include "screens/order_menu/categories_and_products_grid.h"
#include "screens/scanning/grid_scanner.h"
#include "services/scanning/scanner_channel.h"
#include "screens/current_shift/current_shift_item.h"
#include "screens/current_shift/current_shift_page.h"
#include "screens/current_shift/current_shift_rules.h"
#include "components/payment_method_item.h"
#include "screens/payment/payment_switch.h"
#include "screens/settings/settings_item.h"
#include "screens/settings/settings_page.h"
#include "host/platform/platform.h"
#include "services/cloud/cloud_settings.h"
#include "state/app_state_model.h"
#include "support/run_task.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QWheelEvent>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace zelmora::testing {
namespace {

class AssembledSale : public TouchTerminal {
 protected:
  // The cents an amount's text shows ("5 370,00 ₽", "5,370.00 ₽": 537000).
  static qint64 centsOf(const QString& text) {
    QString digits;
    for (const QChar c : text)
      if (c.isDigit()) digits += c;
    return digits.toLongLong();
  }
  static qint64 cents(double amount) { return qRound64(amount * 100); }
  static qint64 incomeCents(const sales::Shift& shift, const char* method) {
    if (!shift.income) return 0;
    const auto* value = shift.income->find(QString::fromLatin1(method));
    return value && *value ? cents((*value)->toDouble()) : 0;
  }
  // The shift page's cards of one kind ("open:" or "closed:"), keyed by the shift's technical name.
  std::map<QString, ui::CurrentShiftItem*> shiftCards(const QString& kind) const {
    std::map<QString, ui::CurrentShiftItem*> cards;
    auto* page = qobject_cast<ui::CurrentShiftPage*>(_finger->byName(QStringLiteral("currentShiftPage")));
    if (!page) return cards;
    for (const auto& [key, card] : page->cards())
      if (key.startsWith(kind) && card && card->shift()) cards[key.mid(kind.size())] = card;
    return cards;
  }
  // The value a shift card shows on its row `key` ("" without that row).
  static QString rowValue(ui::CurrentShiftItem* card, const QString& key) {
    for (QLabel* value : card->findChildren<QLabel*>(QStringLiteral("shiftRowValue")))
      if (value->isVisibleTo(card) && value->property("rowKey").toString() == key) return value->text();
    return QString();
  }
  int journalReports(const char* kind, const QString& serial = QString()) const {
    int n = 0;
    for (const Json& r : _standIns->registerJournal().value("reports", Json::array()))
      if (r.value("kind", std::string()) == kind &&
          (serial.isEmpty() || QString::fromStdString(r.value("serialNumber", std::string())) == serial))
        ++n;
    return n;
  }
  // A tap on a button of a shift card.
  bool tapInCard(ui::CurrentShiftItem* card, const char* name) {
    QWidget* button = nullptr;
    for (QWidget* w : card->findChildren<QWidget*>(QString::fromLatin1(name)))
      if (w->isVisible()) button = w;
    if (!button) return false;
    pumpEvents(std::chrono::milliseconds(400));
    // Below the fold: the page is turned down by the wheel, a notch at a time.
    auto* scroll = qobject_cast<QScrollArea*>(_finger->byName(QStringLiteral("shiftCardsScroll")));
    for (int notch = 0; scroll && notch < 20; ++notch) {
      const QRect seen = scroll->viewport()->rect();
      const QRect at(button->mapTo(scroll->viewport(), QPoint()), button->size());
      if (seen.contains(at)) break;
      const QPoint middle = seen.center();
      const int delta = at.top() < seen.top() ? 120 : -120;
      QWheelEvent wheel(middle, scroll->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, delta), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(scroll->viewport(), &wheel);
      pumpEvents(std::chrono::milliseconds(100));
    }
    return tapFound([&]() -> QWidget* {  // once: a shift's button files or prints
      QWidget* shown = nullptr;
      for (QWidget* w : card->findChildren<QWidget*>(QString::fromLatin1(name)))
        if (w->isVisible()) shown = w;
      return shown;
    });
  }
  // Money as typed on the panel: 5370 or 5370.5.
  static QString typedAmount(qint64 cents) {
    return cents % 100 == 0 ? QString::number(cents / 100)
                            : QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QChar(u'0'));
  }
  // Back (the app bar's arrow) until the home tabs show.
  bool leaveToHome() {
    for (int step = 0; step < 4 && !_finger->byName(QStringLiteral("btm_app_bar")); ++step) {
      if (!tapName(QStringLiteral("backButton"), 5)) return false;
      waitFor([&] { return _finger->byName(QStringLiteral("btm_app_bar")) != nullptr; }, 2);
    }
    return _finger->byName(QStringLiteral("btm_app_bar")) != nullptr;
  }
  // The shift page from the gear: the settings grid's "КАССОВАЯ СМЕНА" card.
  bool openShiftPage() {
    if (!tapName(QStringLiteral("settingsButton"))) return false;
    auto* grid = qobject_cast<ui::SettingsGrid*>(waitForName(QStringLiteral("settingsGrid")));
    if (!grid) return false;
    return tapUntil([&]() -> QWidget* {
      ui::SettingsItem* item = grid->itemNamed(QStringLiteral("КАССОВАЯ СМЕНА"));
      return item && item->isVisible() ? item : nullptr;
    }, [&] { return _finger->byName(QStringLiteral("currentShiftPage")) != nullptr; });
  }

};

TEST_F(AssembledSale, DISABLED_WholeSaleByTouch) {
  // Sign-in with the demo cloud's terminal password.
  ASSERT_TRUE(waitForName(QStringLiteral("loginPage"))) << screen();
  shot(QStringLiteral("signin"));
  ASSERT_TRUE(tapText(QStringLiteral("Терминал кассы"))) << screen();
  ASSERT_TRUE(typeInto(QStringLiteral("cloudPrefixField"), QStringLiteral("demo"))) << screen();
  ASSERT_TRUE(typeInto(QStringLiteral("passwordField"), QStringLiteral("demo-terminal-2468"))) << screen();
  shot(QStringLiteral("signin-typed"));
  for (auto* c : _window->findChildren<keyboard::KeyboardTextController*>()) std::printf("typed '%s'\n", qPrintable(c->text()));
  ASSERT_TRUE(tapName(QStringLiteral("signInButton"))) << screen();
  // The manager's PIN.
  ASSERT_TRUE(waitForName(QStringLiteral("loginTerminalPage"), 30)) << screen();
  shot(QStringLiteral("pin"));
  for (const char* digit : {"9", "9", "9", "9"}) {
    ASSERT_TRUE(tapName(QStringLiteral("numberKey") + QLatin1String(digit))) << screen();
    QTest::qWait(100);
  }
  ASSERT_TRUE(waitForName(QStringLiteral("btm_app_bar"), 30)) << screen();
  QElapsedTimer signedIn;
  signedIn.start();
  shot(QStringLiteral("home"));

  // The till: the shifts of both legal entities opened with cash in the till.
  ASSERT_TRUE(tapTab(QStringLiteral("Касса"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("tableMode"))) << screen();
  shot(QStringLiteral("floor-plan"));
  ASSERT_TRUE(tapName(QStringLiteral("guestTable_demo-table-1"))) << screen();
  // The shifts of the legal entities, each opened with 5 000 in the till, for as long as the editor asks.
  ASSERT_TRUE(waitFor([&] {
    return _finger->byName(QStringLiteral("shiftOpeningColumn")) || _finger->byName(QStringLiteral("openCheckButton"));
  })) << screen();
  pumpEvents(std::chrono::milliseconds(3000));  // the shifts the passes bring settle what the editor asks
  shot(QStringLiteral("table"));
  for (int entity = 0; entity < 2 && _finger->byName(QStringLiteral("shiftOpeningColumn")); ++entity) {
    pumpEvents(std::chrono::milliseconds(400));
    ASSERT_TRUE(tapNameUntil(QStringLiteral("showShiftOpening"), [&] {
      return _finger->byName(QStringLiteral("openingCashField")) || _finger->byName(QStringLiteral("openCheckButton"));
    })) << screen();
    if (!_finger->byName(QStringLiteral("openingCashField"))) break;
    auto* units = qobject_cast<QComboBox*>(waitForName(QStringLiteral("businessUnitsDropdown")));
    ASSERT_TRUE(units) << screen();
    // The chooser offers an entity still without a shift, already chosen.
    ASSERT_TRUE(units->currentIndex() >= 0 && !openedUnits.contains(units->currentText()))
        << "chosen: '" << units->currentText().toStdString() << "'";
    openedUnits << units->currentText();
    ASSERT_TRUE(typeInto(QStringLiteral("openingCashField"), QStringLiteral("5000"))) << screen();
    shot(QStringLiteral("shift-opening-%1").arg(entity + 1));
    closeKeyboard();
    ASSERT_TRUE(tapName(QStringLiteral("openShiftButton"))) << screen();
    ASSERT_TRUE(waitFor([&] {
      return _finger->byName(QStringLiteral("showShiftOpening")) || _finger->byName(QStringLiteral("openCheckButton"));
    })) << screen();
    shot(QStringLiteral("shift-opened-%1").arg(entity + 1));
  }
  // A check for two guests.
  ASSERT_TRUE(tapName(QStringLiteral("openCheckButton"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("checkSelector"))) << screen();
  shot(QStringLiteral("check-open"));

  // A product by tap: the soups, then the borscht.
  ASSERT_TRUE(tapTile(QStringLiteral("Супы"))) << screen();
  ASSERT_TRUE(tapTile(QStringLiteral("Борщ с говядиной"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("productSelectorCard"))) << screen();
  shot(QStringLiteral("product-selector"));
  ASSERT_TRUE(tapName(QStringLiteral("confirmLineButton"))) << screen();
  ASSERT_TRUE(waitFor([&] { return footerTotal().contains(QStringLiteral("390")); })) << screen();
  shot(QStringLiteral("product-tapped"));
  // A product by scan: the orange juice. Its beep is heard only with an audio
  // output (the Russian run has one, the English one none); the scan goes on either way.
  std::vector<bool> beeps;
  auto* audio = appEngine() ? appEngine()->plugin<engine::AudioPlayerPlugin>() : nullptr;
  ASSERT_NE(audio, nullptr);
  QObject::connect(audio, &engine::AudioPlayerPlugin::soundStarted, _window.get(),
                   [&beeps](const QUrl&, bool audible) { beeps.push_back(audible); });
  // A scan over a sheet is dropped, and one while the selector is still up is its marking code: the
  // cashier scans once the selector has gone and the grid takes the scans again. The selector stays until
  // the line is stored, after the total already shows it (a synced write of a loaded machine).
  ASSERT_TRUE(waitFor([&] {
    return ui::getCurrentRouteName() == QStringLiteral("/") && !_finger->byName(QStringLiteral("productDetailsSelection")) &&
           qobject_cast<ui::GridScanner*>(scanning::ScannerChannel::installedOwner());
  })) << screen();
  const QString beforeScan = footerTotal();
  _finger->scan(QStringLiteral("4607001234562"));
  ASSERT_TRUE(waitFor([&] { return footerTotal() != beforeScan; })) << screen();
  shot(QStringLiteral("product-scanned"));
  // The mineral water with its marking code.
  const QString gs(QChar(29));
  _finger->scan(QStringLiteral("010460000000001521AbCdE123") + gs + QStringLiteral("93dGh5"));
  ASSERT_TRUE(waitForName(QStringLiteral("checkedCode"))) << screen();
  shot(QStringLiteral("marking-code-checked"));
  const QString beforeWater = footerTotal();
  ASSERT_TRUE(tapName(QStringLiteral("confirmLineButton"))) << screen();
  ASSERT_TRUE(waitFor([&] { return footerTotal() != beforeWater; })) << screen();
  shot(QStringLiteral("marked-product-scanned"));
  ASSERT_FALSE(beeps.empty()) << "a scan rings the scanner beep";
  for (bool audible : beeps) EXPECT_EQ(audible, withAudioOutput());
  if (withAudioOutput()) {
    EXPECT_TRUE(audio->hasPlayer());
  }

  // To the kitchen: its ticket at the printer stand-in.
  const int jobsBefore = int(_standIns->printedJobs().size());
  ASSERT_TRUE(tapName(QStringLiteral("sendToKitchenButton"))) << screen();
  EXPECT_TRUE(waitFor([&] { return _standIns->printedJobs().size() > jobsBefore; }, 30)) << screen();
  look(QStringLiteral("sent-to-kitchen"));
  const QStringList texts = _standIns->printedTexts();
  EXPECT_TRUE(!texts.isEmpty() && texts.join(u'\n').contains(QStringLiteral("Борщ"), Qt::CaseInsensitive))
      << texts.join(u'\n').toStdString();

  // The precheck: the guest bill at the printer stand-in.
  const int jobsBeforeBill = int(_standIns->printedJobs().size());
  // Once the send is over the button takes taps again.
  ASSERT_TRUE(waitFor([&] {
    QWidget* b = _finger->byName(QStringLiteral("precheckButton"));
    return b && b->isEnabled();
  }, 60)) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("precheckButton"))) << screen();
  EXPECT_TRUE(waitFor([&] { return _standIns->printedJobs().size() > jobsBeforeBill; }, 30)) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("payButton"))) << screen();
  shot(QStringLiteral("precheck"));

  // The payment: split cash and card.
  const qint64 checkCents = centsOf(footerTotal());
  ASSERT_TRUE(tapName(QStringLiteral("payButton"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("paymentMethods"))) << screen();
  shot(QStringLiteral("payment"));
  // The pay button of a check of two legal entities: the caption in the screen's language, then the count.
  const auto payCaptionIs = [&](const char* count) {
    auto* pay = qobject_cast<QPushButton*>(_finger->byName(QStringLiteral("payButton")));
    const QString text = pay ? pay->text() : QString();
    const QString suffix = QString::fromLatin1(count);
    if (!text.endsWith(suffix)) return false;
    const QString caption = text.left(text.size() - suffix.size());
    for (const char* russian : {"ПРИНЯТЬ ОПЛАТУ ", "НАПЕЧАТАТЬ ЧЕК ", "ЗАКРЫТЬ ЧЕК "})
      if (tr(QString::fromUtf8(russian)).contains(caption)) return true;
    return false;
  };
  EXPECT_TRUE(waitFor([&] { return payCaptionIs(" (1/2)"); }, 5)) << screen();
  // The check's two fiscal groups (one per legal entity): the first unit's split, 100.00 by card at its Sber
  // terminal and the rest in cash; the second's in cash.
  const auto rowCents = [&](const char* method) {
    auto* row = qobject_cast<ui::PaymentMethodItem*>(_finger->byName(QStringLiteral("paymentMethod_") + QLatin1String(method)));
    return row ? centsOf(row->amountText()) : -1;
  };
  // Before the split the group's whole amount stands on the cash row.
  const qint64 firstGroupCents = rowCents("cash");
  const qint64 splitCardCents = 10000;
  ASSERT_GT(firstGroupCents, splitCardCents) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("paymentSplitSwitch"))) << screen();
  ASSERT_TRUE(waitFor([&] {
    auto* split = qobject_cast<ui::PaymentSwitch*>(_finger->byName(QStringLiteral("paymentSplitSwitch")));
    return split && split->isOn();
  })) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("paymentMethod_card"))) << screen();
  for (const char* key : {"numberKey1", "numberKey0", "numberKey0"}) {
    ASSERT_TRUE(tapName(QString::fromLatin1(key))) << screen();
  }
  EXPECT_TRUE(waitFor([&] { return rowCents("card") == splitCardCents && rowCents("cash") == firstGroupCents - splitCardCents; }, 5))
      << "card " << rowCents("card") << " cash " << rowCents("cash") << " of " << firstGroupCents << "\n" << screen();
  shot(QStringLiteral("payment-split"));
  ASSERT_TRUE(tapName(QStringLiteral("payButton"))) << screen();
  ASSERT_TRUE(waitForText(tr(QStringLiteral("Успешная оплата!")), 90)) << screen();
  shot(QStringLiteral("paid-split"));
  ASSERT_TRUE(waitFor([&] { return !_finger->byName(QStringLiteral("bankPaymentSheet")); }, 30)) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("paymentMethod_cash"))) << screen();
  EXPECT_TRUE(waitFor([&] { return payCaptionIs(" (2/2)"); }, 5)) << screen();
  shot(QStringLiteral("payment-cash"));
  ASSERT_TRUE(tapName(QStringLiteral("payButton"))) << screen();
  shot(QStringLiteral("paid-cash"));

  // Back on the floor plan, the program alive.
  ASSERT_TRUE(waitForName(QStringLiteral("tableMode"), 30)) << screen();
  pumpEvents(std::chrono::milliseconds(3000));
  ASSERT_TRUE(_finger->byName(QStringLiteral("tableMode"))) << screen();
  shot(QStringLiteral("floor-plan-after-payment"));

  // The peers: both registers opened their shift; one fiscal receipt, at the first unit's register (the
  // second unit's group closes without fiscalisation in the demo); one approved purchase at the Sber terminal.
  const Json journal = _standIns->registerJournal();
  const Json bank = _standIns->bankOperations();
  QStringList shiftsOpened;
  for (const Json& d : journal.value("fiscalDocuments", Json::array()))
    if (d.value("path", std::string()) == "/openShift") shiftsOpened << QString::fromStdString(d.value("serialNumber", std::string()));
  shiftsOpened.sort();
  EXPECT_EQ(shiftsOpened, (QStringList{QStringLiteral("00106512345678"), QStringLiteral("00106512345679")})) << journal.dump();
  int receipts = 0;
  for (const Json& r : journal.value("receipts", Json::array()))
    if (r.value("path", std::string()) == "/printFiscalCheck" && r.value("serialNumber", std::string()) == "00106512345678") {
      ++receipts;
      // The split group's receipt carries both tenders.
      const Json tenders = r.value("body", Json::object()).value("paymentMethods", Json::object());
      EXPECT_EQ(cents(tenders.value("card", 0.0)), splitCardCents) << r.dump();
      EXPECT_EQ(cents(tenders.value("cash", 0.0)), firstGroupCents - splitCardCents) << r.dump();
    }
  EXPECT_EQ(receipts, 1) << journal.dump();
  EXPECT_EQ(journal.value("receipts", Json::array()).size(), 1u) << journal.dump();
  int purchases = 0;
  for (const Json& op : bank.value("sber", Json::array()))
    if (op.value("operation", std::string()) == "PUR" && op.value("approved", false)) ++purchases;
  EXPECT_EQ(purchases, 1) << bank.dump();
  for (const Json& op : bank.value("sber", Json::array()))
    if (op.value("operation", std::string()) == "PUR" && op.value("approved", false)) {
      EXPECT_EQ(op.value("amountKopecks", qint64(0)), splitCardCents) << "the card part of the split: " << bank.dump();
    }

  // The shift figures in the store: the card amount the Sber terminal charged, the rest of the check in cash,
  // each in its entity's shift, and the drawer the opening cash plus the cash taken.
  qint64 cardCents = 0;
  for (const Json& op : bank.value("sber", Json::array()))
    if (op.value("operation", std::string()) == "PUR" && op.value("approved", false))
      cardCents += op.value("amountKopecks", qint64(0));
  const qint64 cashCents = checkCents - cardCents;
  ASSERT_GT(cardCents, 0) << bank.dump();
  ASSERT_GT(cashCents, 0) << checkCents;
  AppStateModel* model = AppStateModel::instance();
  ASSERT_TRUE(model);
  const auto storeFigures = [&] {
    qint64 card = 0, cash = 0, revenue = 0;
    for (const auto& shift : model->getCurrentShifts()) {
      card += incomeCents(*shift, "card");
      cash += incomeCents(*shift, "cash");
      revenue += cents(shift->totalCheckSum.toDouble());
    }
    return std::tuple{card, cash, revenue};
  };
  EXPECT_TRUE(waitFor([&] { return storeFigures() == std::tuple{cardCents, cashCents, checkCents}; }, 30))
      << "card " << std::get<0>(storeFigures()) << " cash " << std::get<1>(storeFigures()) << " revenue "
      << std::get<2>(storeFigures()) << " of " << cardCents << "/" << cashCents << "/" << checkCents;
  ASSERT_EQ(model->getCurrentShifts().size(), 2u);
  // The split lands in one shift under both methods.
  int splitShifts = 0;
  for (const auto& shift : model->getCurrentShifts())
    if (incomeCents(*shift, "card") == splitCardCents && incomeCents(*shift, "cash") == firstGroupCents - splitCardCents)
      ++splitShifts;
  EXPECT_EQ(splitShifts, 1);
  for (const auto& shift : model->getCurrentShifts())
    EXPECT_EQ(cents(ui::current_shift::expectedCashInDrawer(*shift)), 500000 + incomeCents(*shift, "cash"))
        << shift->businessUnitName.value_or(QString()).toStdString();

  // The shift card's figures: the same, on both cards.
  ASSERT_TRUE(openShiftPage()) << screen();
  ASSERT_TRUE(waitFor([&] { return shiftCards(QStringLiteral("open:")).size() == 2; })) << screen();
  // The cards fill their figures from the relay box's answer: a slow machine shows them a while later.
  waitFor([&] {
    for (const auto& [name, card] : shiftCards(QStringLiteral("open:")))
      if (centsOf(rowValue(card, QStringLiteral("revenue"))) != cents(card->shift()->totalCheckSum.toDouble())) return false;
    return true;
  }, 30);
  pumpEvents(std::chrono::milliseconds(1000));
  shot(QStringLiteral("shift-cards"));
  std::map<QString, qint64> drawerOf;  // by shift
  std::map<QString, qint64> cardOf;
  std::map<QString, qint64> revenueOf;
  for (const auto& [name, card] : shiftCards(QStringLiteral("open:"))) {
    SCOPED_TRACE(name.toStdString());
    const sales::Shift& shift = *card->shift();
    revenueOf[name] = cents(shift.totalCheckSum.toDouble());
    cardOf[name] = incomeCents(shift, "card");
    drawerOf[name] = 500000 + incomeCents(shift, "cash");
    EXPECT_EQ(centsOf(rowValue(card, QStringLiteral("revenue"))), revenueOf[name]) << screen();
    if (cardOf[name]) {
      EXPECT_EQ(centsOf(rowValue(card, QStringLiteral("card"))), cardOf[name]) << screen();
    }
    if (incomeCents(shift, "cash")) {
      EXPECT_EQ(centsOf(rowValue(card, QStringLiteral("cash"))), incomeCents(shift, "cash")) << screen();
    }
    EXPECT_EQ(centsOf(rowValue(card, QStringLiteral("cashInDrawer"))), drawerOf[name]) << screen();
  }

  // The X report of each shift, at its register.
  for (int round = 0; round < 2; ++round) {
    auto cards = shiftCards(QStringLiteral("open:"));
    ASSERT_EQ(cards.size(), 2u);
    auto it = cards.begin();
    std::advance(it, round);
    const int before = journalReports("X");
    ASSERT_TRUE(tapInCard(it->second, "reportsButton")) << screen();
    ASSERT_TRUE(tapText(QStringLiteral("X-отчет"))) << screen();
    EXPECT_TRUE(waitFor([&] { return journalReports("X") > before; }, 30)) << screen();
    pumpEvents(std::chrono::milliseconds(1000));
    shot(QStringLiteral("x-report-%1").arg(round + 1));
  }
  EXPECT_EQ(journalReports("X", QStringLiteral("00106512345678")), 1) << _standIns->registerJournal().dump();
  EXPECT_EQ(journalReports("X", QStringLiteral("00106512345679")), 1) << _standIns->registerJournal().dump();

  // Past three full passes since the sign-in, the menu still shows its products.
  ASSERT_TRUE(leaveToHome()) << screen();
  ASSERT_TRUE(tapTab(QStringLiteral("Касса"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("tableMode"))) << screen();
  // The passes meanwhile change nothing the floor plan shows: the table under the finger stays
  // the same widget in the same place.
  ASSERT_TRUE(waitForName(QStringLiteral("guestTable_demo-table-2"))) << screen();
  const QPointer<QWidget> tableBefore = _finger->byName(QStringLiteral("guestTable_demo-table-2"));
  const QRect tablePlace = tableBefore ? tableBefore->geometry() : QRect();
  while (signedIn.elapsed() < 50000) pumpEvents(std::chrono::milliseconds(500));
  EXPECT_TRUE(tableBefore && _finger->byName(QStringLiteral("guestTable_demo-table-2")) == tableBefore.data())
      << "the table was made anew across the passes";
  if (tableBefore) {
    EXPECT_EQ(tableBefore->geometry(), tablePlace);
  }
  ASSERT_TRUE(tapName(QStringLiteral("guestTable_demo-table-2"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("openCheckButton"))) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("openCheckButton"))) << screen();
  ASSERT_TRUE(tapTile(QStringLiteral("Супы"))) << screen();
  EXPECT_GE(qobject_cast<ui::CategoriesAndProductsGrid*>(_finger->byName(QStringLiteral("categoriesAndProductsGrid")))
                ->indexOfTile(QStringLiteral("Борщ с говядиной")), 0);
  shot(QStringLiteral("menu-after-full-passes"));

  // Both shifts closed with the cash the drawer holds; the register runs its Z report.
  ASSERT_TRUE(openShiftPage()) << screen();
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(waitFor([&] { return shiftCards(QStringLiteral("open:")).size() == std::size_t(2 - round); })) << screen();
    const auto [name, card] = *shiftCards(QStringLiteral("open:")).begin();
    SCOPED_TRACE(name.toStdString());
    ASSERT_TRUE(tapInCard(card, "closeShiftButton")) << screen();
    ASSERT_TRUE(waitForName(QStringLiteral("closedCashField"))) << screen();
    ASSERT_TRUE(typeInto(QStringLiteral("closedCashField"), typedAmount(drawerOf[name]))) << screen();
    if (_finger->byName(QStringLiteral("closedCardField"))) {
      ASSERT_TRUE(typeInto(QStringLiteral("closedCardField"), typedAmount(cardOf[name]))) << screen();
    }
    closeKeyboard();
    shot(QStringLiteral("shift-closing-%1").arg(round + 1));
    const int zBefore = journalReports("Z");
    ASSERT_TRUE(tapName(QStringLiteral("closeShiftConfirmButton"))) << screen();
    ASSERT_TRUE(waitFor([&] { return shiftCards(QStringLiteral("closed:")).count(name) > 0; }, 60)) << screen();
    EXPECT_TRUE(waitFor([&] { return journalReports("Z") > zBefore; }, 30)) << screen();
    pumpEvents(std::chrono::milliseconds(1000));
    shot(QStringLiteral("shift-closed-%1").arg(round + 1));
  }
  EXPECT_EQ(journalReports("Z", QStringLiteral("00106512345678")), 1) << _standIns->registerJournal().dump();
  EXPECT_EQ(journalReports("Z", QStringLiteral("00106512345679")), 1) << _standIns->registerJournal().dump();
  EXPECT_TRUE(model->getCurrentShifts().empty());
  // The closing keeps the figures: the revenue and income of the sale, the counted cash.
  for (const auto& [name, card] : shiftCards(QStringLiteral("closed:"))) {
    if (!revenueOf.count(name)) continue;
    SCOPED_TRACE(name.toStdString());
    const sales::Shift& shift = *card->shift();
    EXPECT_EQ(cents(shift.totalCheckSum.toDouble()), revenueOf[name]);
    EXPECT_EQ(incomeCents(shift, "card"), cardOf[name]);
    EXPECT_EQ(incomeCents(shift, "cash"), drawerOf[name] - 500000);
    ASSERT_TRUE(shift.closedCash);
    EXPECT_EQ(cents(shift.closedCash->toDouble()), drawerOf[name]);
    if (!card->isClosedShiftExpanded()) {
      ASSERT_TRUE(tapInCard(card, "shiftCardHeader")) << screen();
      ASSERT_TRUE(waitFor([&] { return card->isClosedShiftExpanded(); }, 5)) << screen();
    }
    // The expanded card builds its rows anew.
    const auto shown = [&, name = name](const char* key) {
      ui::CurrentShiftItem* now = shiftCards(QStringLiteral("closed:"))[name];
      return now ? centsOf(rowValue(now, QString::fromLatin1(key))) : -1;
    };
    EXPECT_TRUE(waitFor([&] { return shown("revenue") == revenueOf[name]; }, 10)) << shown("revenue") << screen();
    EXPECT_TRUE(waitFor([&] { return shown("closedCash") == drawerOf[name]; }, 10)) << shown("closedCash") << screen();
  }
  shot(QStringLiteral("shifts-closed"));
  ASSERT_TRUE(_window->isVisible());
}

constexpr const char* kSale = "AssembledSale.DISABLED_WholeSaleByTouch";

TEST(AssembledTerminal, SaleByTouchInRussian) { runInChild(kSale, "ru", "ru_RU.UTF-8", "127.0.0.61", true); }
TEST(AssembledTerminal, SaleByTouchInEnglish) { runInChild(kSale, "en", "C.UTF-8", "127.0.0.62"); }

}  // namespace
}  // namespace zelmora::testing
