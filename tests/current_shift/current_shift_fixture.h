/*
 * Sets up a terminal with printers, payment methods and transaction categories, and drives the
 * shift page in a real window. A test picks its devices with useDevices(), adds shifts with
 * openShift() and rememberClosed(), and calls showPage(); after that it finds widgets by object
 * name, taps them and waits. Time-outs run on a fake clock that moves only when a helper steps it,
 * so settle() and waitUntil() alternate real event handling with clock steps. The navigator is
 * also registered globally while a page is shown, and TearDown() has to undo that before the
 * window goes.
 */
#pragma once
// The demo venue's terminal with a kassaAdmin staff member, the relay box
// and its ATOL register on loopback stand-ins, a receipt printer stand-in and
// the transaction categories; helpers put open shifts in the store, remember
// closed ones and show the shift page in a window with its own navigator,
// where error dialogs open.

#include "shift_opening/shift_opening_fixture.h"

#include "components/dialog_manager.h"
#include "components/navigator.h"
#include "components/overlay_host.h"
#include "printers/escpos_printer.h"
#include "records/transaction_category.h"
#include "screens/current_shift/current_shift_item.h"
#include "screens/current_shift/current_shift_page.h"
#include "screens/current_shift/shift_card_actions.h"
#include "services/shifts/transaction_categories_repository.h"
#include "support/fake_clock_drive.h"
#include "support/screenshot.h"
#include "cloud/shift_report_endpoints.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <nlohmann/json.hpp>

namespace zelmora::testing {

// The unit of openShift(); closedShift() uses the second one, so the two kinds don't compete for
// the same unit.
inline const QString kShiftUnit = QString::fromLatin1(standin::demo::businessUnitId1);

class CurrentShiftFixture : public ShiftOpeningFixture {
 protected:
  // The base fixture goes first, because the state filled in here comes from it. The printer
  // listens before a test runs, so its port is known when a device row is made.
  void SetUp() override {
    ShiftOpeningFixture::SetUp();
    ASSERT_NE(printer.listen(), 0);
    PaymentMethodList methods;
    // The technical names are the keys under which openShift() and closedShift() keep their
    // income.
    for (const auto& [tech, name] : {std::pair{"cash", "Наличные"}, std::pair{"card", "Карта"}}) {
      auto m = std::make_shared<sales::PaymentMethod>();
      m->technicalName = QString::fromLatin1(tech);
      m->name = QString::fromUtf8(name);
      methods.push_back(m);
    }
    state->setPaymentMethods(methods);

    std::vector<std::shared_ptr<sales::TransactionCategory>> categories;
    // The third category is not available on the terminal: it is loaded with the others but must
    // not appear in the category sheet.
    for (const auto& [id, name, onTerminal] : {std::tuple{"tc-1", "Размен", true}, std::tuple{"tc-2", "Инкассация", true},
                                               std::tuple{"tc-3", "Закупка", false}}) {
      categories.push_back(sales::TransactionCategory::fromJson(
          Json{{"_id", id}, {"cloudPrefix", "demo"}, {"name", name}, {"availableOnTerminal", onTerminal}}, QString::fromLatin1(id)));
    }
    // The order is save, store the hash, then load with the same hash as the cloud's latest. The
    // size check at the end proves that all three reached the state.
    ASSERT_TRUE(runVoidTask(state->transactionCategoriesRepository().saveTransactionCategoriesToLocalStorage(categories)));
    ASSERT_TRUE(runVoidTask(state->setTransactionCategoriesHash(QStringLiteral("tc-1"))));
    CloudInformation info;
    info.cloudPrefix = QStringLiteral("demo");
    info.latestTransactionCategoriesHash = QStringLiteral("tc-1");
    ASSERT_TRUE(runVoidTask(state->loadTransactionCategories(info)));
    ASSERT_EQ(state->transactionCategories().size(), 3u);
  }
  // The global navigators are cleared while the window still lives, so nothing can open a dialog
  // on a navigator that is gone. The events pumped after the reset run before the base fixture
  // takes its part down.
  void TearDown() override {
    ui::DialogManager::setNavigator(nullptr);
    ui::Navigator::setRootNavigator(nullptr);
    window.reset();
    pumpEvents(std::chrono::milliseconds(20));
    ShiftOpeningFixture::TearDown();
  }

  // The title each report kind prints first.
  static QString reportTitle(const QString& kind) {
    // Anything other than the three kinds tested here gets the discount title, which is how
    // "discounts" is answered.
    if (kind == u"revenue") return QStringLiteral("Выручка по типам оплат с налогами");
    if (kind == u"hourly") return QStringLiteral("Выручка почасовая");
    if (kind == u"products") return QStringLiteral("Продажи блюд");
    return QStringLiteral("Отчет по скидкам и надбавкам");
  }
  // Known to the cloud and remembered as the latest closed shifts of their units.
  void rememberClosed(std::vector<ShiftPtr> shifts) {
    // The page asks the cloud for the latest closed shifts when it is shown, so the cloud and the
    // local store must hold the same ones.
    for (const ShiftPtr& s : shifts) standin::cloudShifts(mobile).shifts.push_back(s->toJson());
    ASSERT_TRUE(runVoidTask(state->rememberClosedShifts(shifts)));
  }

  // The relay box and the register hanging on it (printing reports), and the receipt printer.
  std::shared_ptr<sales::PrinterDevice> relayBoxRow() {
    return sales::PrinterDevice::fromJson(Json{{"type", "TRELLION"},
                                               {"name", "Trellion"},
                                               {"ipAddress", "127.0.0.1"},
                                               {"port", relay.port()},
                                               {"organizationId", standin::demo::organizationId}},
                                          std::nullopt);
  }
  // Has a MAC address but no IP address or port, so tests pair it with relayBoxRow(), through
  // which its commands arrive. It belongs to the first unit, the one openShift() uses.
  std::shared_ptr<sales::PrinterDevice> addresslessRegister(bool printReports = true) {
    return sales::PrinterDevice::fromJson(Json{{"type", "ATOL"},
                                               {"name", "АТОЛ 30Ф"},
                                               {"macAddress", kDemoRegisterSerial},
                                               {"businessUnitId", standin::demo::businessUnitId1},
                                               {"organizationId", standin::demo::organizationId},
                                               {"printReports", printReports}},
                                          std::nullopt);
  }
  // Bound to the terminal and not to a business unit. The UTF8 encoding lets a test look for a
  // report title directly in the bytes of a job.
  std::shared_ptr<sales::PrinterDevice> receiptPrinterRow(quint16 port) {
    return sales::PrinterDevice::fromJson(
        Json{{"type", "POS_PRINTER"},
             {"name", "Касса-принтер"},
             {"ipAddress", "127.0.0.1"},
             {"port", port},
             {"deviceEncoding", "UTF8"},
             {"organizationId", standin::demo::organizationId},
             {"printReports", true},
             {"bindedZelmoraTerminals", Json::array({Json{{"terminalId", standin::demo::terminalId}}})}},
        std::nullopt);
  }
  void useDevices(std::vector<std::shared_ptr<sales::PrinterDevice>> devices) { state->setDevices(std::move(devices)); }

  // An open shift of the first unit, stored as the store writes it.
  ShiftPtr openShift(const char* name = "shift-1", std::optional<sales::Number> number = std::nullopt) {
    auto s = std::make_shared<sales::Shift>();
    s->cloudPrefix = QStringLiteral("demo");
    s->organizationId = kShiftsOrg;
    s->shiftTechnicalName = QString::fromLatin1(name);
    s->businessUnitId = kShiftUnit;
    s->businessUnitName = QStringLiteral("ООО «Демо-кафе»");
    s->startedBy = QStringLiteral("Мария Управляющая");
    // The base of the drawer figures: 1000 at the start, plus a deposit of 500, less a withdrawal
    // of 200, shows 1300.
    s->startedCash = sales::Number(qint64(1000));
    s->startedDateTime = DateTime::utc(2024, 3, 5, 6, 30);
    s->shiftNumber = number;
    s->income = std::make_shared<sales::IncomeMap>();
    s->income->set(QStringLiteral("cash"), sales::Number(qint64(0)));
    s->income->set(QStringLiteral("card"), sales::Number(qint64(0)));
    // Stored as JSON under organization and shift name joined by "_". The shift returned is a
    // separate object, so changing it later does not change what is stored. The events pumped next
    // let the state take in the write.
    putShiftJson(kShiftsOrg + u'_' + s->shiftTechnicalName, s->toJson());
    pumpEvents(std::chrono::milliseconds(10));
    return s;
  }
  // Only builds the shift; hand it to rememberClosed() to make it appear on the page. The sums
  // agree: 4000 in cash and 8500.5 by card make 12500.5, and 500 at the start plus 4000 leaves
  // 4500 in the drawer.
  ShiftPtr closedShift(const char* name) {
    auto s = std::make_shared<sales::Shift>();
    s->cloudPrefix = QStringLiteral("demo");
    s->organizationId = kShiftsOrg;
    s->shiftTechnicalName = QString::fromLatin1(name);
    s->businessUnitId = QString::fromLatin1(standin::demo::businessUnitId2);
    s->businessUnitName = QStringLiteral("ИП Демов Д. Д.");
    s->shiftNumber = sales::Number(qint64(41));
    s->startedBy = QStringLiteral("Анна");
    s->closedBy = QStringLiteral("Мария Управляющая");
    s->startedCash = sales::Number(qint64(500));
    s->startedDateTime = DateTime::utc(2024, 3, 4, 6, 0);
    s->closedDateTime = DateTime::utc(2024, 3, 4, 20, 15);
    s->totalCheckSum = sales::Number(12500.5);
    s->totalCashPlan = sales::Number(qint64(4000));
    s->closedCash = sales::Number(qint64(4500));
    s->closedCard = sales::Number(8500.5);
    s->income = std::make_shared<sales::IncomeMap>();
    s->income->set(QStringLiteral("cash"), sales::Number(qint64(4000)));
    s->income->set(QStringLiteral("card"), sales::Number(8500.5));
    return s;
  }

  // The page in a window of `size`, on a navigator of its own that also shows the error dialogs.
  ui::CurrentShiftPage* showPage(QSize size = {1280, 800}) {
    // A second call replaces the previous window, and host, nav and page then point into the new
    // one. The navigators are registered before the page is made, so a dialog it opens has a place
    // to go.
    window = std::make_unique<QWidget>();
    window->resize(size);
    host = new ui::OverlayHost(window.get());
    nav = new ui::Navigator(host);
    ui::Navigator::setRootNavigator(nav);
    ui::DialogManager::setNavigator(nav);
    page = new ui::CurrentShiftPage(*state);
    nav->setRoot(page);
    window->show();
    // EXPECT and not ASSERT, since a function that returns a value cannot use gtest's fatal
    // checks.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    settle();
    return page;
  }
  // Three rounds move the fake clock 600 ms. Real events and calls under way come before each
  // step, and the last pump delivers what the final step set off.
  void settle(int rounds = 3) {
    for (int i = 0; i < rounds; ++i) {
      pumpEvents(std::chrono::milliseconds(10));
      zelmora::testing::awaitCallsBeforeFakeStep();
      clock.advanceMs(200);
    }
    pumpEvents(std::chrono::milliseconds(10));
  }
  // Moves the fake clock on while `done` is false (register and printer time-outs run on it); when the
  // steps run out, the shared real-time grace for the app's own work on a loaded machine.
  template <typename F>
  bool waitUntil(F done, int steps = 400) {
    // 400 steps of 20 ms are 8 seconds of fake time, 1000 are 20. A condition that already holds
    // costs no step.
    for (int i = 0; i < steps && !done(); ++i) {
      pumpEvents(std::chrono::milliseconds(5));
      zelmora::testing::awaitCallsBeforeFakeStep();
      clock.advanceMs(20);
    }
    if (!done()) zelmora::testing::graceAfterFakeSteps(clock, done, 20);
    // One more round before the answer, so a condition that held just for a moment is reported as
    // false.
    settle(1);
    return done();
  }

  // Keys look like "open:shift-1" or "closed:closed-1". Gives null when there is no such card; ask
  // again after a change of state instead of keeping the pointer.
  ui::CurrentShiftItem* card(const QString& key) {
    for (auto& [k, c] : page->cards())
      if (k == key) return c;
    return nullptr;
  }
  // Takes the first match that is not hidden anywhere between itself and the window. Null
  // therefore also means "there but hidden", and the tests use that to check that something is not
  // offered.
  template <typename T = QWidget>
  T* visibleIn(QWidget* root, const char* name) const {
    for (T* w : root->findChildren<T*>(QString::fromLatin1(name)))
      if (w->isVisibleTo(window.get())) return w;
    return nullptr;
  }
  // Clicks the centre of the widget as a user would. A null or disabled widget fails the test, but
  // the fatal check leaves just this helper and the caller carries on.
  void tap(QWidget* w) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    settle();
  }
  // Taps the entry of the open action sheet.
  void pickInSheet(const QString& label) {
    // The top route must be a modal sheet and the label must match exactly. A failure returns from
    // here alone, so callers wrap the call in ASSERT_NO_FATAL_FAILURE.
    ui::Route* top = nav->top();
    ASSERT_TRUE(top && top->isModal()) << label.toStdString();
    for (auto* b : top->content()->findChildren<QPushButton*>())
      if (b->text() == label) return tap(b);
    FAIL() << "no entry " << label.toStdString();
  }
  // Includes the cancel entry, since it is a button too. An empty list means that no sheet is on
  // top.
  QStringList sheetEntries() {
    QStringList out;
    ui::Route* top = nav->top();
    if (!top || !top->isModal()) return out;
    for (auto* b : top->content()->findChildren<QPushButton*>()) out << b->text();
    return out;
  }
  // The messages of the error dialogs shown, oldest first.
  QStringList dialogs() {
    QStringList out;
    for (ui::Route* r : nav->routes()) {
      if (r->kind() != ui::RouteKind::Dialog) continue;
      if (auto* label = r->content()->findChild<QLabel*>(QStringLiteral("dialogMessage"))) out << label->text();
    }
    return out;
  }
  // A card's table value by row key.
  QLabel* rowLabel(ui::CurrentShiftItem* item, const char* key) {
    // All value labels share one object name; the rowKey property tells the rows apart.
    for (auto* label : item->findChildren<QLabel*>(QStringLiteral("shiftRowValue")))
      if (label->property("rowKey").toString() == QLatin1String(key)) return label;
    return nullptr;
  }
  QString rowValue(ui::CurrentShiftItem* item, const char* key) {
    QLabel* label = rowLabel(item, key);
    return label ? label->text() : QStringLiteral("<none>");
  }
  void shot(const char* name) { saveScreenshot(window.get(), QString::fromLatin1(name)); }

  standin::EscPosPrinter printer;
  std::unique_ptr<QWidget> window;
  // These point into the window shown last and must not be used once it is reset.
  ui::OverlayHost* host = nullptr;
  ui::Navigator* nav = nullptr;
  ui::CurrentShiftPage* page = nullptr;
};

}  // namespace zelmora::testing
