// The shift page in a window against the stand-ins: a deposit and a
// withdrawal tapped through an open card, the X report and the four reports
// printed, a closed card expanded, the phone layout, the restricted pages and
// the card without the administrator's right.

#include "current_shift/current_shift_fixture.h"

#include "printers/escpos_reading.h"

#include "components/pull_to_refresh.h"
#include "components/transactions_list/transactions_list_with_refresher.h"
#include "keyboard/text_controller.h"
#include "keyboard/text_editing.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "screens/common/restricted_page.h"
#include "screens/settings/settings_cards.h"
#include "screens/settings/settings_page.h"
#include "screens/settings/settings_page_builders.h"
#include "state/app_state_areas.h"
#include "support/paint_counter.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <map>

#include <gmock/gmock.h>

namespace zelmora::testing {
namespace {

using ui::CurrentShiftItem;

// Lets expected sums show their group separator in the source: "1_000,00 ₽" gets a no-break space
// between 1 and 000. Characters other than "_" stay as written.
QString nbsp(const char* text) { return QString::fromUtf8(text).replace(u'_', QChar(0x00A0)); }

// Adds whole user actions to the fixture: typing into a field, carrying out one cash movement,
// printing one report. They wait for the card to stop loading but don't judge the outcome, so the
// test itself checks the form, the dialogs and what the devices received.
class CurrentShiftPageTest : public CurrentShiftFixture {
 protected:
  void enter(CurrentShiftItem* item, const char* fieldName, const QString& text) {
    auto* field = visibleIn<keyboard::VirtualKeyboardTextField>(item, fieldName);
    ASSERT_TRUE(field) << fieldName;
    // What the keyboard does: an edit the filter refuses never reaches the field.
    if (const auto& pattern = field->options().numberInputRegex)
      if (!keyboard::InputFilter(*pattern).accepts(text)) return;
    // The controller gets the text first because onChanged is handed the controller's value along
    // with it. Refused text has already returned by now, so the field keeps what it had.
    field->options().controller->setText(text);
    field->options().onChanged(text, field->options().controller->value());
    settle(1);
  }
  // Null when the button is hidden, so it serves for checking absence as well as for taps.
  QPushButton* button(CurrentShiftItem* item, const char* name) { return visibleIn<QPushButton>(item, name); }
  // Carries out one movement from the cash button to the execute button; a null comment leaves
  // that field untouched. It returns when loading ends, whether the movement was accepted or
  // refused. After success the form is closed, after a refusal it is still open.
  void move(CurrentShiftItem* item, const QString& type, const QString& category, const char* amount,
            const char* comment) {
    tap(button(item, "cashInOutButton"));
    tap(button(item, "transactionTypeBox"));
    ASSERT_NO_FATAL_FAILURE(pickInSheet(type));
    tap(button(item, "transactionCategoryBox"));
    ASSERT_NO_FATAL_FAILURE(pickInSheet(category));
    enter(item, "transactionAmountField", QString::fromUtf8(amount));
    if (comment) enter(item, "transactionCommentField", QString::fromUtf8(comment));
    tap(button(item, "executeTransactionButton"));
    ASSERT_TRUE(waitUntil([&] { return !item->isLoading(); }));
  }
  // Allows up to 1000 steps, 20 seconds of fake time, for the printing to end, then gives events
  // still on their way 30 ms of real time.
  void printFromSheet(CurrentShiftItem* item, const char* buttonName, const QString& entry) {
    tap(button(item, buttonName));
    ASSERT_NO_FATAL_FAILURE(pickInSheet(entry));
    ASSERT_TRUE(waitUntil([&] { return !item->isLoading(); }, 1000));
    pumpEvents(std::chrono::milliseconds(30));
  }
};

TEST_F(CurrentShiftPageTest, ADepositAndAWithdrawalUpdateTheCard) {
  useDevices({relayBoxRow(), addresslessRegister()});
  openShift("shift-1", sales::Number(qint64(12)));
  showPage();
  CurrentShiftItem* item = card(QStringLiteral("open:shift-1"));
  ASSERT_TRUE(item);
  EXPECT_EQ(visibleIn<QLabel>(item, "shiftTitle")->text(), QStringLiteral("Кассовая смена № 12"));
  EXPECT_EQ(rowValue(item, "transactionsIn"), nbsp("0,00 ₽"));
  EXPECT_EQ(rowValue(item, "cashInDrawer"), nbsp("1_000,00 ₽"));
  // A notice that brings the same figures keeps the rows as they are: made again on every
  // notice, they never got shown on a slow machine.
  const QPointer<QLabel> drawer = rowLabel(item, "cashInDrawer");
  ASSERT_TRUE(drawer && drawer->isVisible());
  state->notify();
  settle();
  // The card is looked up afresh after the notice, while the label is compared with the one
  // remembered. A label deleted meanwhile would have turned the QPointer null and failed the
  // comparison.
  item = card(QStringLiteral("open:shift-1"));
  ASSERT_TRUE(item);
  EXPECT_EQ(rowLabel(item, "cashInDrawer"), drawer.data());
  EXPECT_TRUE(drawer && drawer->isVisible());
  ASSERT_TRUE(page->transactionsList()->isVisible());
  EXPECT_TRUE(visibleIn<QLabel>(page, "noTransactions"));

  tap(button(item, "cashInOutButton"));
  ASSERT_TRUE(item->isTransactionMode());
  // The cash button is hidden while the form is open.
  EXPECT_FALSE(button(item, "cashInOutButton"));
  // The type and the category come from their sheets; only the terminal's categories are offered.
  tap(button(item, "transactionTypeBox"));
  // Reading the entries leaves the sheet open, so the pick that follows works on the same sheet.
  EXPECT_THAT(sheetEntries(), ::testing::ElementsAre("ВНЕСЕНИЕ", "ИЗЪЯТИЕ", "Отмена"));
  ASSERT_NO_FATAL_FAILURE(pickInSheet(QStringLiteral("ВНЕСЕНИЕ")));
  tap(button(item, "transactionCategoryBox"));
  // The third category of the fixture is absent, being not available on the terminal.
  EXPECT_THAT(sheetEntries(), ::testing::ElementsAre("Размен", "Инкассация", "Отмена"));
  ASSERT_NO_FATAL_FAILURE(pickInSheet(QStringLiteral("Размен")));
  EXPECT_EQ(button(item, "transactionCategoryBox")->text(), QStringLiteral("Размен"));
  // 0 cannot be sent; a third decimal is never typed.
  enter(item, "transactionAmountField", QStringLiteral("0"));
  EXPECT_FALSE(button(item, "executeTransactionButton")->isEnabled());
  enter(item, "transactionAmountField", QStringLiteral("500,25"));
  enter(item, "transactionAmountField", QStringLiteral("500,255"));
  // "500,255" was refused by the field's filter, so the amount is still that of "500,25". The
  // comma typed is the decimal separator.
  EXPECT_EQ(item->transactionAmount(), sales::Number(500.25));
  enter(item, "transactionAmountField", QStringLiteral("500"));
  EXPECT_TRUE(button(item, "executeTransactionButton")->isEnabled());
  EXPECT_EQ(button(item, "executeTransactionButton")->text(), QStringLiteral("ВНЕСТИ"));
  shot("current_shift_cash_form_tablet");
  tap(button(item, "executeTransactionButton"));
  // Waits for both signs of success. Loading also ends after a refusal, but then the form stays
  // open.
  ASSERT_TRUE(waitUntil([&] { return !item->isLoading() && !item->isTransactionMode(); }));
  settle();
  item = card(QStringLiteral("open:shift-1"));
  ASSERT_TRUE(item);
  EXPECT_EQ(rowValue(item, "transactionsIn"), nbsp("500,00 ₽"));
  // 1000 at the start plus the deposit of 500.
  EXPECT_EQ(rowValue(item, "cashInDrawer"), nbsp("1_500,00 ₽"));
  EXPECT_TRUE(button(item, "cashInOutButton"));

  move(item, QStringLiteral("ИЗЪЯТИЕ"), QStringLiteral("Инкассация"), "200", "Инкассация в банк");
  EXPECT_FALSE(item->isTransactionMode());
  settle();
  item = card(QStringLiteral("open:shift-1"));
  EXPECT_EQ(rowValue(item, "transactionsOut"), nbsp("200,00 ₽"));
  // 1500 less 200. The withdrawal is shown in its own row and taken from the drawer.
  EXPECT_EQ(rowValue(item, "cashInDrawer"), nbsp("1_300,00 ₽"));
  EXPECT_TRUE(dialogs().isEmpty()) << dialogs().join(u'|').toStdString();
  // Compares the complete traffic in order, so a command sent twice, or any other one, would fail
  // here as well.
  EXPECT_THAT(registerTraffic(), ::testing::ElementsAre("/makeFiscalIncome 500.0", "/makeFiscalPayout 200.0"));
  // The transactions panel lists both, newest first.
  page->transactionsList()->repaintNow();
  settle(1);
  const auto& shown = page->transactionsList()->shown();
  // Fatal, because the next check indexes the list.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0]->type, QStringLiteral("out"));
  shot("current_shift_tablet");
}

// A notice that changes nothing the cards show paints none of them, keeps
// their widgets and the scroll place, and a press held across it still acts.
TEST_F(CurrentShiftPageTest, ANoticeThatChangesNoCardLeavesTheCardsAsTheyAre) {
  useDevices({relayBoxRow(), addresslessRegister()});
  rememberClosed({closedShift("closed-1")});
  openShift();
  // A low window, so that the open card and the expanded closed one don't fit and the panel can
  // scroll.
  showPage({1280, 560});
  ASSERT_EQ(page->cards().size(), 2u);
  // The closed card open below the open one: more than the panel holds.
  tap(visibleIn<QPushButton>(card(QStringLiteral("closed:closed-1")), "shiftCardHeader"));
  auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("shiftCardsScroll"));
  ASSERT_TRUE(scroll);
  QScrollBar* bar = scroll->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0) << "the cards fill more than the panel";
  // A place in the middle: a jump to the top or to the bottom would both show up as a different
  // value.
  bar->setValue(bar->maximum() / 3);
  settle();
  const int scrolled = bar->value();
  PaintCounter paints;
  // QPointers, so that a card or a part deleted by a notice is seen as null and not read after its
  // end.
  std::map<QString, QPointer<CurrentShiftItem>> cards;
  std::map<QString, std::vector<QPointer<QWidget>>> parts;
  for (const auto& [key, item] : page->cards()) {
    cards[key] = item;
    paints.watch(item);
    for (QWidget* w : item->findChildren<QWidget*>()) {
      parts[key].push_back(w);
      paints.watch(w);
    }
  }
  // Gives an empty text when nothing happened. Otherwise it names the card and the reason: "gone"
  // when the card was deleted or its key now leads to another one, "rebuilt" when one of its parts
  // was deleted, "painted" when the card or a part was drawn again.
  auto changed = [&] {
    QStringList out;
    for (const auto& [key, item] : cards) {
      if (!item || card(key) != item.data()) {
        out << key + QStringLiteral(" gone");
        continue;
      }
      int painted = paints.count(item);
      for (const auto& w : parts[key]) {
        if (!w) {
          out << key + QStringLiteral(" rebuilt");
          break;
        }
        painted += paints.count(w);
      }
      if (painted) out << key + QStringLiteral(" painted");
    }
    return out.join(u' ').toStdString();
  };
  // Drops the paints caused by expanding and scrolling, so that those from here on can come from
  // the notices alone.
  paints.reset();
  // One notice without arguments and one limited to two areas; neither may touch the cards.
  state->notify();
  state->notify(area::devices | area::queue);
  settle();
  EXPECT_EQ(changed(), "");
  EXPECT_EQ(bar->value(), scrolled);

  // A finger down on the cash button, a notice, the finger up: the form opens.
  bar->setValue(0);
  settle();
  CurrentShiftItem* open = card(QStringLiteral("open:shift-1"));
  ASSERT_TRUE(open);
  QPointer<QPushButton> cash = button(open, "cashInOutButton");
  ASSERT_TRUE(cash);
  // Press and release are sent separately so that the notice falls between them. If the button
  // were made again, the release would reach a widget that was never pressed.
  QTest::mousePress(cash, Qt::LeftButton, {}, cash->rect().center());
  state->notify();
  settle();
  // The pointer shows that the button survived, isDown() that the notice did not cancel the press.
  ASSERT_TRUE(cash && cash->isDown()) << "the press was lost";
  QTest::mouseRelease(cash, Qt::LeftButton, {}, cash->rect().center());
  settle();
  EXPECT_TRUE(open->isTransactionMode());
}

TEST_F(CurrentShiftPageTest, TheCancelledFormAndTheInnBanner) {
  useDevices({relayBoxRow(), addresslessRegister()});
  openShift();
  // Works on a copy, so the staff member held by the state is not changed behind its back; the
  // copy without the number is then set as the one signed in.
  auto staff = std::make_shared<sales::StaffMember>(*state->getAuthenticatedStaffMember());
  staff->inn.reset();
  state->setAuthenticatedStaffMember(staff);
  showPage();
  CurrentShiftItem* item = card(QStringLiteral("open:shift-1"));
  ASSERT_TRUE(item);
  move(item, QStringLiteral("ВНЕСЕНИЕ"), QStringLiteral("Размен"), "150", nullptr);
  // Still in the form with every value kept, under the banner.
  EXPECT_TRUE(item->isTransactionMode());
  EXPECT_EQ(item->transactionAmount(), sales::Number(qint64(150)));
  EXPECT_EQ(item->transactionType(), QStringLiteral("in"));
  auto* banner = visibleIn<QLabel>(item, "shiftWarningBanner");
  ASSERT_TRUE(banner);
  EXPECT_EQ(banner->text(), QStringLiteral("У сотрудника не указан ИНН. Укажите ИНН сотруднику и попробуйте снова."));
  // The refusal comes before anything is sent: the register received no command at all.
  EXPECT_TRUE(registerTraffic().empty());
  shot("current_shift_inn_banner");
  tap(button(item, "cancelTransactionButton"));
  EXPECT_FALSE(item->isTransactionMode());
  // Cancel, unlike a refusal, empties the form.
  EXPECT_FALSE(item->transactionAmount());
  EXPECT_TRUE(item->transactionType().isEmpty());
  // The banner stays until the cash button is pressed again.
  EXPECT_TRUE(visibleIn<QLabel>(item, "shiftWarningBanner"));
  tap(button(item, "cashInOutButton"));
  EXPECT_FALSE(visibleIn<QLabel>(item, "shiftWarningBanner"));
}

TEST_F(CurrentShiftPageTest, TheXReportAndTheFourReportsArePrinted) {
  // Both the receipt printer and the register print reports here, so each of the four is expected
  // twice, once on either device.
  useDevices({relayBoxRow(), receiptPrinterRow(printer.port()), addresslessRegister()});
  openShift();
  showPage();
  CurrentShiftItem* item = card(QStringLiteral("open:shift-1"));
  ASSERT_TRUE(item);
  tap(button(item, "reportsButton"));
  EXPECT_THAT(sheetEntries(), ::testing::ElementsAre("X-отчет", "Отчет по скидкам", "Выручка по типам оплат",
                                                     "Выручка почасовая", "Продажи блюд", "Отмена"));
  shot("current_shift_reports_sheet");
  ASSERT_NO_FATAL_FAILURE(pickInSheet(QStringLiteral("X-отчет")));
  ASSERT_TRUE(waitUntil([&] { return !item->isLoading(); }, 1000));
  // The X report has a command of its own on the register and is not among the four counted
  // further down.
  EXPECT_EQ(relay.http().requestsTo(QStringLiteral("/printXReport")).size(), 1);

  // The entry as shown in the sheet, and the kind that reportTitle() turns into the printed
  // heading.
  const char* kinds[][2] = {{"Отчет по скидкам", "discounts"},
                            {"Выручка по типам оплат", "revenue"},
                            {"Выручка почасовая", "hourly"},
                            {"Продажи блюд", "products"}};
  for (const auto& [label, key] : kinds) printFromSheet(item, "reportsButton", QString::fromUtf8(label));
  const auto sent = relay.http().requestsTo(QStringLiteral("/printDiscountReport"));
  // All four kinds reach the register through this one path; only the body tells them apart.
  ASSERT_EQ(sent.size(), 4);
  // The card may stop loading before the printer has finished reading its jobs, so these are
  // waited for separately.
  ASSERT_TRUE(waitUntil([&] { return printer.finishedJobs() == 4; }, 200));
  const auto jobs = printer.jobs();
  ASSERT_EQ(jobs.size(), 4);
  // The reports were printed one after another, so the i-th job and the i-th request must both
  // carry the title of the i-th kind.
  for (int i = 0; i < 4; ++i) {
    const QString title = reportTitle(QString::fromLatin1(kinds[i][1]));
    EXPECT_TRUE(QString::fromUtf8(jobs[i]).contains(title)) << kinds[i][1];
    EXPECT_TRUE(QString::fromUtf8(sent[i].body).contains(title)) << kinds[i][1];
  }
  EXPECT_TRUE(dialogs().isEmpty()) << dialogs().join(u'|').toStdString();
  // The parameter printout goes to the same register.
  tap(button(item, "parametersButton"));
  ASSERT_TRUE(waitUntil([&] { return !item->isLoading(); }, 1000));
  EXPECT_EQ(relay.http().requestsTo(QStringLiteral("/printKktParameters")).size(), 1);
}

TEST_F(CurrentShiftPageTest, TheDemoVenuesReceiptPrinterPrintsTheRevenueReport) {
  // The demo venue's devices as the cloud gives them, the receipt printer on the stand-in.
  auto devices = demoDevices();
  // Just the port is changed; the rest of the demo row stays as it is, so the test shows that
  // those very settings lead to a printed report.
  for (auto& device : devices)
    if (device->type == u"POS_PRINTER") device->port = printer.port();
  useDevices(devices);
  openShift();
  showPage();
  CurrentShiftItem* item = card(QStringLiteral("open:shift-1"));
  ASSERT_TRUE(item);
  printFromSheet(item, "reportsButton", QStringLiteral("Выручка по типам оплат"));
  EXPECT_TRUE(dialogs().isEmpty()) << dialogs().join(u'|').toStdString();
  // Fatal, because the first job is read right after.
  ASSERT_TRUE(waitUntil([&] { return printer.finishedJobs() == 1; }, 200));
  const standin::EscPosReading reading = standin::readEscPos(printer.jobs().front());
  EXPECT_TRUE(reading.find(reportTitle(QStringLiteral("revenue")))) << reading.textLines().join(u'\n').toStdString();
  // A title alone could come from a broken-off job; the paper cut is expected as well.
  EXPECT_TRUE(reading.cut);
  // Only the receipt printer prints reports in the demo: the register is not asked.
  EXPECT_TRUE(relay.http().requestsTo(QStringLiteral("/printDiscountReport")).isEmpty());
}

TEST_F(CurrentShiftPageTest, AClosedCardExpandsAndPrintsItsReports) {
  useDevices({relayBoxRow(), addresslessRegister()});
  // Remembered before the open shift is stored, yet the open card must come first: the order on
  // the page does not follow the order of arrival.
  rememberClosed({closedShift("closed-1")});
  openShift();
  showPage();
  ASSERT_EQ(page->cards().size(), 2u);
  EXPECT_EQ(page->cards()[0].first, QStringLiteral("open:shift-1"));
  EXPECT_EQ(page->cards()[1].first, QStringLiteral("closed:closed-1"));
  CurrentShiftItem* item = card(QStringLiteral("closed:closed-1"));
  // A collapsed card hides its body and shows a short closing text instead; expanding swaps the
  // two and turns the chevron.
  EXPECT_FALSE(visibleIn(item, "shiftCardBody"));
  EXPECT_TRUE(visibleIn<QLabel>(item, "shiftCollapsedClosed"));
  EXPECT_EQ(visibleIn<QLabel>(item, "shiftChevron")->text(), QStringLiteral("▼"));
  shot("current_shift_closed_collapsed");

  tap(visibleIn<QPushButton>(item, "shiftCardHeader"));
  ASSERT_TRUE(item->isClosedShiftExpanded());
  EXPECT_TRUE(visibleIn(item, "shiftCardBody"));
  EXPECT_FALSE(visibleIn<QLabel>(item, "shiftCollapsedClosed"));
  EXPECT_EQ(visibleIn<QLabel>(item, "shiftChevron")->text(), QStringLiteral("▲"));
  EXPECT_EQ(rowValue(item, "closedCash"), nbsp("4_500,00 ₽"));
  EXPECT_EQ(rowValue(item, "closedCard"), nbsp("8_500,50 ₽"));
  EXPECT_TRUE(visibleIn<QLabel>(item, "shiftOpenedBy")->text().endsWith(QStringLiteral(" · Закрыл(-а): Мария Управляющая")));
  EXPECT_FALSE(button(item, "cashInOutButton"));
  // The page scrolls to the expanded card for the picture.
  auto* scroll = visibleIn<QScrollArea>(page, "shiftCardsScroll");
  scroll->ensureWidgetVisible(item, 0, 0);
  settle(1);
  shot("current_shift_closed_expanded");

  tap(button(item, "closedReportsButton"));
  // No X report for a closed shift, unlike the sheet of an open one.
  EXPECT_THAT(sheetEntries(), ::testing::ElementsAre("Отчет по скидкам", "Выручка по типам оплат", "Выручка почасовая",
                                                     "Продажи блюд", "Отмена"));
  ASSERT_NO_FATAL_FAILURE(pickInSheet(QStringLiteral("Выручка почасовая")));
  ASSERT_TRUE(waitUntil([&] { return !item->isLoading(); }, 1000));
  EXPECT_TRUE(dialogs().isEmpty()) << dialogs().join(u'|').toStdString();
  const auto sent = relay.http().requestsTo(QStringLiteral("/printDiscountReport"));
  // One request for one pick, and its body must carry the title of the report chosen.
  ASSERT_EQ(sent.size(), 1);
  EXPECT_TRUE(QString::fromUtf8(sent[0].body).contains(QStringLiteral("Выручка почасовая")));
}

TEST_F(CurrentShiftPageTest, ThePhoneLayoutHasNoTransactionsPanel) {
  useDevices({relayBoxRow(), addresslessRegister()});
  openShift();
  rememberClosed({closedShift("closed-1")});
  showPage({390, 844});
  // In a window 390 px wide the cards take the full width, which leaves no room for the
  // transactions panel even though a shift is open.
  EXPECT_DOUBLE_EQ(page->leftPanelWidth(), 390);
  EXPECT_FALSE(page->transactionsList()->isVisibleTo(window.get()));
  CurrentShiftItem* item = card(QStringLiteral("open:shift-1"));
  ASSERT_TRUE(item);
  EXPECT_TRUE(button(item, "closeShiftButton"));
  shot("current_shift_phone");
  tap(button(item, "cashInOutButton"));
  shot("current_shift_phone_cash_form");
}

TEST_F(CurrentShiftPageTest, TheClosedShiftRefreshAndItsFailure) {
  // Counts just the requests for the latest closed shifts; other requests to the same path don't
  // matter here.
  auto asked = [this] {
    int n = 0;
    for (const auto& r : mobile.http().requestsTo(QStringLiteral("/shift")))
      if (r.url.query().contains(QStringLiteral("latestClosed=true"))) ++n;
    return n;
  };
  // The cloud fails the latest closed shifts until told otherwise.
  bool failing = true;
  // The handler holds failing by reference, so clearing the flag later changes the answers without
  // a new route. Requests without latestClosed=true get a 500 throughout.
  mobile.route("GET", QStringLiteral("/shift"), [&failing](const standin::HttpRequest& r) {
    if (failing || !r.url.query().contains(QStringLiteral("latestClosed=true"))) return standin::HttpAnswer::text("", 500);
    return standin::latestClosedShiftsAnswer({});
  });
  showPage();
  ASSERT_TRUE(waitUntil([&] { return !page->isRefreshingClosedShifts(); }));
  // The first showing may ask more than once, so the later checks count from this number instead
  // of from zero.
  const int first = asked();
  EXPECT_GE(first, 1);
  EXPECT_TRUE(page->closedShiftsRefreshFailed());
  EXPECT_TRUE(visibleIn<QLabel>(page, "closedShiftsFailureText"));
  // No open shift: no transactions panel.
  EXPECT_FALSE(page->transactionsList()->isVisibleTo(window.get()));
  shot("current_shift_refresh_failed");
  failing = false;
  tap(visibleIn<QPushButton>(page, "retryClosedShifts"));
  ASSERT_TRUE(waitUntil([&] { return !page->isRefreshingClosedShifts(); }));
  // The retry button sends exactly one request.
  EXPECT_EQ(asked(), first + 1);
  EXPECT_FALSE(visibleIn<QLabel>(page, "closedShiftsFailureText"));
  // A pull runs it again; a second pull while it runs starts nothing.
  page->refresher()->show();
  page->refresher()->show();
  ASSERT_TRUE(waitUntil([&] { return !page->isRefreshingClosedShifts() && !page->refresher()->isRefreshing(); }));
  // One more than after the retry, although show() was called twice.
  EXPECT_EQ(asked(), first + 2);
}

TEST_F(CurrentShiftPageTest, RightsAndTheTerminalToken) {
  openShift();
  rememberClosed({closedShift("closed-1")});
  // Without the administrator's right: no buttons on either card.
  auto staff = std::make_shared<sales::StaffMember>(*state->getAuthenticatedStaffMember());
  // The right is withdrawn both in the staff member's own flag and in the access modules, so
  // neither can still grant it.
  staff->kassaAdmin = false;
  staff->accessModules = std::make_shared<Json>(Json{{"kassa", true}, {"kassaAdmin", false}});
  state->setAuthenticatedStaffMember(staff);
  showPage();
  CurrentShiftItem* open = card(QStringLiteral("open:shift-1"));
  ASSERT_TRUE(open);
  EXPECT_FALSE(button(open, "cashInOutButton"));
  CurrentShiftItem* closed = card(QStringLiteral("closed:closed-1"));
  // The card must be expanded first. While it is collapsed its buttons are hidden anyway, and
  // their absence would prove nothing.
  closed->toggleExpanded();
  settle(1);
  EXPECT_FALSE(button(closed, "closedReportsButton"));

  // Without the cash-register right: only the no-access page.
  staff->accessModules = std::make_shared<Json>(Json{{"kassa", false}});
  state->setAuthenticatedStaffMember(staff);
  state->notify();
  settle();
  auto* restricted = page->findChild<ui::RestrictedPage*>();
  ASSERT_TRUE(restricted);
  EXPECT_EQ(restricted->messageLabel()->text(), ui::RestrictedPage::noAccessMessage());
  // The restricted page replaces the cards; they are not left behind it.
  EXPECT_TRUE(page->cards().empty());

  // A terminal without its token (a staff member's own sign-in).
  staff->accessModules = std::make_shared<Json>(Json{{"kassa", true}, {"kassaAdmin", true}});
  // The rights are given back first, so the missing token is the one reason left to refuse the
  // page.
  state->setAuthenticatedStaffMember(staff);
  ASSERT_TRUE(runVoidTask(box("cloudInformationBox").safeDelete(QStringLiteral("terminalToken"))));
  // The token was deleted directly in its box, so the state is told to notify before the page is
  // checked.
  state->notify();
  settle();
  restricted = page->findChild<ui::RestrictedPage*>();
  ASSERT_TRUE(restricted);
  EXPECT_EQ(restricted->messageLabel()->text(), ui::RestrictedPage::terminalOnlyMessage());
  shot("current_shift_terminal_only");
}

TEST_F(CurrentShiftPageTest, ANewerCopyOfAnotherOrAClosedShiftLeavesTheModes) {
  useDevices({relayBoxRow(), addresslessRegister()});
  openShift();
  showPage();
  CurrentShiftItem* item = card(QStringLiteral("open:shift-1"));
  ASSERT_TRUE(item);
  tap(button(item, "cashInOutButton"));
  enter(item, "transactionAmountField", QStringLiteral("75"));
  // The same shift, newer copy: the form stays.
  item->setShift(item->shift()->makeCopy());
  settle(1);
  EXPECT_TRUE(item->isTransactionMode());
  // The shift became closed: the form goes, the entered amount stays.
  auto closed = item->shift()->makeCopy();
  // The closing time is the one thing changed in this copy, so it alone must be what takes the
  // card out of the form.
  closed->closedDateTime = DateTime::utc(2024, 3, 5, 11, 0);
  item->setShift(closed);
  settle(1);
  EXPECT_FALSE(item->isTransactionMode());
  // Leaving the form does not open the card: a shift that has just closed starts collapsed.
  EXPECT_FALSE(item->isClosedShiftExpanded());
  EXPECT_EQ(item->transactionAmount(), sales::Number(qint64(75)));
}

TEST_F(CurrentShiftPageTest, TheOnlyUnitWithoutAShiftIsPreselected) {
  // Chosen beforehand, so the empty selection below shows that the page cleared it and not that it
  // was never set.
  state->setSelectedBusinessUnitId(kShiftUnit);
  // Both units lack a shift: nothing is chosen.
  showPage();
  EXPECT_FALSE(state->selectedBusinessUnitId());
  // The first page goes before the shift is stored, so the selection checked at the end is made by
  // a newly shown page.
  window.reset();
  // The first unit's shift is open: the second is the one to open.
  openShift();
  showPage();
  // The first unit is busy with its open shift, which leaves one candidate.
  EXPECT_EQ(state->selectedBusinessUnitId(), QString::fromLatin1(standin::demo::businessUnitId2));
}

TEST_F(CurrentShiftPageTest, TheSettingsCardOpensThePage) {
  // Registers the page builders; the page is then made by its key, the way the settings open it.
  ui::installBuiltInSettingsPages();
  ASSERT_TRUE(ui::SettingsPageBuilders::has(QString::fromLatin1(ui::kCurrentShiftPage)));
  // Built without a window or navigator and owned by the test, which deletes it at the end.
  std::unique_ptr<QWidget> built(ui::SettingsPageBuilders::build(QString::fromLatin1(ui::kCurrentShiftPage),
                                                                  ui::SettingsPageContext{*state}));
  EXPECT_TRUE(qobject_cast<ui::CurrentShiftPage*>(built.get()));
}

}  // namespace
}  // namespace zelmora::testing
