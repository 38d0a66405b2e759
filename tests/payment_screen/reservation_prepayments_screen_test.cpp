// The reservation editor's prepayment section and the payment screen in
// advance mode, tapped through over the payment venue: the relay box prints
// the advance and return receipts of its register, the InPas stand-in takes
// the card parts. Screenshots of the section's states, both modes of the
// screen, its refund panel and its dialogs.

#include "payment_screen/payment_screen_fixture.h"

#include "bank_terminals/inpas_terminal_stand_in.h"
#include "records/guest_table.h"
#include "records/reservation.h"
#include "screens/reservation_add/reservation_add_page.h"
#include "screens/reservation_add/reservation_prepayments_section.h"
#include "l10n/localization.h"
#include "state/reservations/terminal_reservations_repository.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace zelmora::payment::testing {
namespace {

class ReservationPrepaymentsScreen : public PaymentScreenTest {
 protected:
  // The base goes first because it makes the state and the window. The reservation comes last: it
  // refers to table "t1" and is created through the store, which is built on the state.
  void SetUp() override {
    PaymentScreenTest::SetUp();
    ASSERT_TRUE(runVoidTask(putInfo(QStringLiteral("terminalToken"), QStringLiteral("terminal-token-1"))));
    // The staff member is changed on a copy and set again, with "orders" as the sole entry of its
    // access modules.
    auto staff = state->getAuthenticatedStaffMember()->makeCopy();
    staff->accessModules = std::make_shared<Json>(Json{{"orders", true}});
    state->setAuthenticatedStaffMember(staff);
    auto table = std::make_shared<sales::GuestTable>();
    table->id = QStringLiteral("t1");
    table->cloudPrefix = venuePrefix;
    table->name = QStringLiteral("1");
    table->organizationId = venueOrganization;
    state->setTables({table});
    ASSERT_NE(bank.listen(), 0);
    for (const auto& device : state->getDevicesOfType({QStringLiteral("BANK_TERMINAL")})) device->port = bank.port();
    store = std::make_unique<reservations::TerminalReservationsRepository>(*state);
    Json j = Json::object();
    j["organizationId"] = u8(venueOrganization);
    j["type"] = "reservation";
    j["status"] = "confirmed";
    j["reservationTechnicalName"] = "tn-screen";
    j["guestCount"] = 2;
    // The visit runs from one to three hours ahead on the app's clock, so it lies in the future
    // whatever time that clock is set to.
    j["startDateTime"] = u8(appClock().nowUtc().addMinutes(60).toIso8601());
    j["endDateTime"] = u8(appClock().nowUtc().addMinutes(180).toIso8601());
    j["tableId"] = "t1";
    auto created = drive(store->createReservation(QString(), sales::Reservation::fromJson(j, std::nullopt)));
    ASSERT_TRUE(created && *created && (*created)->reservation);
    reservationId = *(*created)->reservation->id;
  }
  void TearDown() override {
    // The app scope is put back before the base destroys the window, which owns the scope set by
    // lookAs. The store goes next, while the state it refers to is still there.
    if (_scoped) l10n::LocalizationScope::setAppScope(_appScope);
    store.reset();
    PaymentScreenTest::TearDown();
  }

  // Returns null when the top route is not the editor. The wait for the reservation is bounded by
  // 20 seconds of real time and does not fail by itself, so after a timeout the page comes back
  // without its reservation and the caller's checks report it.
  ui::ReservationAddPage* openEditor(bool prepaymentsOnly = false) {
    ui::ReservationAddInputs inputs;
    inputs.reservationId = reservationId;
    inputs.prepaymentsOnly = prepaymentsOnly;
    ui::ReservationAddPage::open(nav, *state, std::move(inputs));
    settle(5);
    auto* page = qobject_cast<ui::ReservationAddPage*>(nav->top()->content());
    QDeadlineTimer timer(std::chrono::seconds(20));
    while (page && !page->editorState().reservation && !timer.hasExpired()) settle(1);
    settle(5);
    return page;
  }
  // Looks at the top route only: while a dialog lies over the sheet this returns null, although
  // the payment page still exists below.
  ui::PaymentPage* sheetPage() {
    ui::Route* top = nav->top();
    if (!top || top->kind() != ui::RouteKind::Sheet) return nullptr;
    auto pages = top->content()->findChildren<ui::PaymentPage*>();
    return pages.isEmpty() ? nullptr : pages.front();
  }
  // Waits until the advance's sheet has gone and the editor shows the reload.
  void waitForSheetToClose() {
    // Info dialogs on the way are confirmed, since they would otherwise hold the sheet open. A
    // missing sheet page alone does not prove that it closed, because a dialog may cover it, so
    // the top route must also be a page. Running out of time is no failure here; the checks after
    // the call show it.
    QDeadlineTimer timer(std::chrono::seconds(60));
    while (!timer.hasExpired()) {
      if (QWidget* ok = okOfInfoDialog()) tap(ok);
      if (!sheetPage() && nav->top()->kind() == ui::RouteKind::Page) break;
      settle(1);
    }
    settle(20);
  }
  // Takes the first visible button, whatever it says. A dialog with several choices must therefore
  // be answered before waitForSheetToClose runs, or its first choice would be pressed.
  QWidget* okOfInfoDialog() {
    ui::Route* top = nav->top();
    if (!top || top->kind() != ui::RouteKind::Dialog) return nullptr;
    for (auto* b : top->content()->findChildren<QPushButton*>())
      if (b->isVisible()) return b;
    return nullptr;
  }
  // The editor's page turned to its prepayment section, as the cashier scrolls to it.
  void showSection(ui::ReservationAddPage* page) {
    QWidget* section = page->prepaymentsSection();
    QScrollArea* scroll = nullptr;
    // Climbs from the section to the nearest scroll area around it; without one the page is left
    // as it is.
    for (QWidget* p = section->parentWidget(); p && !scroll; p = p->parentWidget()) scroll = qobject_cast<QScrollArea*>(p);
    if (!scroll || !scroll->widget()) return;
    // The section's top is measured in the scrolled widget's coordinates, so the result does not
    // depend on the present scroll position. The 16 pixels leave a margin above it.
    scroll->verticalScrollBar()->setValue(section->mapTo(scroll->widget(), QPoint()).y() - 16);
    settle(3);
  }
  // Hidden labels are left out, so a text found here is one the cashier can see and not one kept
  // for another state.
  QString sectionText(ui::ReservationAddPage* page) {
    QStringList texts;
    for (auto* label : page->prepaymentsSection()->findChildren<QLabel*>())
      if (label->isVisible()) texts << label->text();
    return texts.join(u'|');
  }

  // The window at `size` and, for a language, its screens in it; the screenshots named after both.
  void lookAs(QSize size, const char* language) {
    // Call this before a page is opened, and at most once per test with a language: a second such
    // call would save the first call's scope as the one to restore.
    window->resize(size);
    if (language) {
      auto* scope = new l10n::LocalizationScope(window.get());
      scope->setLocale(l10n::Locale(QString::fromLatin1(language), QStringLiteral("GB")));
      // Pages read their texts before they are placed in the window: from the app's scope, as in the app.
      _appScope = l10n::LocalizationScope::appScope();
      l10n::LocalizationScope::setAppScope(scope);
      _scoped = true;
    }
    settle(2);
    // The 400-wide phone falls below the limit and the 1280-wide tablet does not. With "en" the
    // phone gives "_phone_en", so the runs do not overwrite each other's screenshots.
    _suffix = size.width() < 600 ? QStringLiteral("_phone") : QString();
    if (language) _suffix += QLatin1Char('_') + QString::fromLatin1(language);
  }
  // Hides the base method, so names given in this class get the suffix: "advance_payment_screen"
  // is saved as "advance_payment_screen_phone_en" in the English phone run.
  void shot(const QString& name) { PaymentScreenTest::shot(name + _suffix); }
  // Read from the window's scope, so the expected texts follow the language chosen in lookAs.
  const l10n::AppLocalizations& texts() { return l10n::l10n(window.get()); }

  void advanceInCashAndCardTakenAndRefunded();
  void questionsOfAnUnrecordedStepAndTheRefundPanel();

  standin::InPasTerminalStandIn bank;
  std::unique_ptr<reservations::TerminalReservationsRepository> store;
  QString reservationId;
  QString _suffix;
  l10n::LocalizationScope* _appScope = nullptr;
  // Kept apart from the pointer because the saved scope may itself be null, and null must then be
  // restored too.
  bool _scoped = false;
};

}  // namespace

// Takes an advance of 1500.00 in two parts and returns it, checking each time what the screen
// shows, what the store was sent and what the register printed. The refund half relies on the
// advance made in the first half.
void ReservationPrepaymentsScreen::advanceInCashAndCardTakenAndRefunded() {
  ui::ReservationAddPage* editor = openEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(sectionText(editor).contains(texts().terminalb11ecd8a88()));  // "Предоплат пока нет"
  showSection(editor);
  shot(QStringLiteral("prepayments_section_empty"));
  auto* add = child<QPushButton>(editor, QStringLiteral("prepaymentAdd"));
  ASSERT_NE(add, nullptr);
  ASSERT_TRUE(add->isEnabled());
  tap(add);
  settle(10);
  ui::PaymentPage* page = sheetPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(nav->top()->name(), QStringLiteral("/reservationPrepayment"));
  tap(child<ui::PaymentSwitch>(page, QStringLiteral("paymentSplitSwitch")));  // cash and card side by side
  tapRow(page, "cash");
  typeKeys(page, "1000");
  tapRow(page, "card");
  typeKeys(page, "500");
  EXPECT_EQ(rowAmount(page, "cash"), QStringLiteral("1000.00"));
  EXPECT_EQ(rowAmount(page, "card"), QStringLiteral("500.00"));
  shot(QStringLiteral("advance_payment_screen"));
  // A fatal check inside a helper only leaves that helper; the wrapper makes it end the scenario
  // as well.
  ASSERT_NO_FATAL_FAILURE(pressPayAndWait(page));
  waitForSheetToClose();
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? std::string() : errors.front().toStdString());

  // One attempt of the whole amount, the card on the bank, the advance receipt at the register.
  const auto creates = operations("CREATE_RESERVATION_PREPAYMENT");
  ASSERT_EQ(creates.size(), 1u);
  // The operation carries cents: 1000.00 becomes 100000 and 500.00 becomes 50000. The dumped text
  // is compared, so the order of the keys counts too.
  EXPECT_EQ(creates[0]["operationData"]["prepayment"]["paymentMethodsCents"].dump(), R"({"cash":100000,"card":50000})");
  EXPECT_FALSE(bank.requests().isEmpty());
  std::vector<standin::RelayBoxRegisters::PrintedReceipt> advance;
  // The register keeps receipts of different kinds in one list, so they are picked by path; the
  // refund below does the same with the return path.
  for (const auto& r : registers().printedReceipts)
    if (r.path == u"/printFiscalCheck") advance.push_back(r);
  ASSERT_EQ(advance.size(), 1u);
  EXPECT_EQ(advance[0].body["paymentMethods"].dump(), R"({"cash":1000.0,"card":500.0})");
  // The product list is a JSON string inside the JSON body and has to be parsed a second time. The
  // name is expected in Russian in the English run too: the receipt does not follow the screen's
  // language.
  EXPECT_TRUE(Json::parse(advance[0].body["productsOrdered"].get<std::string>())[0]["name"].get<std::string>().starts_with(
      "Аванс по бронированию"));
  const QString shown = sectionText(editor);
  EXPECT_TRUE(shown.contains(texts().terminal21aa6bd025())) << shown.toStdString();  // "Внесено"
  EXPECT_NE(child<QLabel>(editor, QStringLiteral("prepaymentFiscalNumber")), nullptr) << shown.toStdString();
  showSection(editor);
  shot(QStringLiteral("prepayments_section_paid"));

  // The refund: the card first on the bank, which answers under another RRN: recorded, the cashier told.
  auto* refundButton = child<QPushButton>(editor, QStringLiteral("prepaymentRefundStart"));
  ASSERT_NE(refundButton, nullptr);
  tap(refundButton);
  settle(10);
  ui::PaymentPage* refund = sheetPage();
  ASSERT_NE(refund, nullptr);
  auto* rest = child<QLabel>(refund, QStringLiteral("advanceRest"));
  ASSERT_NE(rest, nullptr);
  // The whole advance is still there to return: 1000.00 in cash and 500.00 by card.
  EXPECT_TRUE(rest->text().contains(QStringLiteral("1500.00"))) << rest->text().toStdString();
  shot(QStringLiteral("advance_refund_screen"));
  ASSERT_NO_FATAL_FAILURE(pressPayAndWait(refund));
  waitForSheetToClose();
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? std::string() : errors.front().toStdString());
  std::vector<standin::RelayBoxRegisters::PrintedReceipt> returns;
  for (const auto& r : registers().printedReceipts)
    if (r.path == u"/printFiscalReturn") returns.push_back(r);
  // One return receipt covers both parts, with the same split as the advance.
  ASSERT_EQ(returns.size(), 1u);
  EXPECT_EQ(returns[0].body["paymentMethods"].dump(), R"({"cash":1000.0,"card":500.0})");
  const QString after = sectionText(editor);
  EXPECT_NE(child<QLabel>(editor, QStringLiteral("prepaymentsSummary")), nullptr) << after.toStdString();
  showSection(editor);
  shot(QStringLiteral("prepayments_section_refunded"));
}

// The unfinished steps are written straight through the store, as the screen would leave them if
// it stopped halfway. The first half settles an advance of 5000 cents, the second opens a refund
// of that same advance.
void ReservationPrepaymentsScreen::questionsOfAnUnrecordedStepAndTheRefundPanel() {
  // A cash part started and never recorded: "Проверка предоплаты".
  const Json created = drive(store->createPrepaymentAttempt(QString(), 5000, unit1, Json{{"cash", 5000}},
                                                            QStringLiteral("p-q"), reservationId)).value_or(Json());
  ASSERT_EQ(created.value("statusCode", 0), 200);
  // The cash step "q1" is started and no result follows, which leaves the attempt "p-q" open and
  // makes the screen ask.
  ASSERT_EQ(drive(store->updatePrepaymentAttempt(QString(), QStringLiteral("start_payment"), QStringLiteral("p-q"),
                                                 QStringLiteral("q1"), reservationId,
                                                 {.paymentMethod = QStringLiteral("cash")}))
                .value_or(Json())
                .value("statusCode", 0),
            200);
  ui::ReservationAddPage* editor = openEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_FALSE(child<QPushButton>(editor, QStringLiteral("prepaymentAdd"))->isEnabled()) << "one advance at a time";
  showSection(editor);
  shot(QStringLiteral("prepayments_section_unfinished"));
  tap(child<QPushButton>(editor, QStringLiteral("prepaymentContinue")));
  settle(10);
  ui::PaymentPage* page = sheetPage();
  ASSERT_NE(page, nullptr);
  // A plain tap and not pressPayAndWait: the action stops at a question, so the thing to wait for
  // is the dialog and not the end of the payment.
  tap(page->payButton());
  QDeadlineTimer timer(std::chrono::seconds(20));
  while (!(nav->top() && nav->top()->kind() == ui::RouteKind::Dialog) && !timer.hasExpired()) settle(1);
  ASSERT_EQ(nav->top()->kind(), ui::RouteKind::Dialog);
  EXPECT_EQ(nav->top()->content()->objectName(), QStringLiteral("advancePaymentCheckDialog"));
  shot(QStringLiteral("advance_payment_check_dialog"));
  // The answers are found by position, so a change in their order changes what is tapped here.
  // This one records the cash as received, and the section then shows the advance as paid.
  tap(child<QPushButton>(nav->top()->content(), QStringLiteral("choiceAction0")));  // "Деньги получены"
  waitForSheetToClose();
  const QString shown = sectionText(editor);
  EXPECT_TRUE(shown.contains(texts().terminal21aa6bd025())) << shown.toStdString();  // "Внесено"

  // A refund of cash left uncertain: "Проверка возврата", and the panel without its button meanwhile.
  const Json refund = drive(store->updatePrepaymentAttempt(QString(), QStringLiteral("start_refund"), QStringLiteral("p-q"),
                                                           QStringLiteral("r1"), reservationId,
                                                           {.paymentMethodsCents = Json{{"cash", 5000}}}))
                          .value_or(Json());
  ASSERT_EQ(refund.value("statusCode", 0), 200) << refund.dump();
  // The same action as for the advance, but the refund's name "r1" ties the step "rq1" to the
  // refund. The refund must therefore be started first.
  ASSERT_EQ(drive(store->updatePrepaymentAttempt(QString(), QStringLiteral("start_payment"), QStringLiteral("p-q"),
                                                 QStringLiteral("rq1"), reservationId,
                                                 {.paymentMethod = QStringLiteral("cash"),
                                                  .refundTechnicalName = QStringLiteral("r1")}))
                .value_or(Json())
                .value("statusCode", 0),
            200);
  // Opened after the refund was written, so that it loads with the refund in progress; from here
  // on the checks use this page and not the first editor.
  ui::ReservationAddPage* again = openEditor(true);
  ASSERT_NE(again, nullptr);
  showSection(again);
  shot(QStringLiteral("prepayments_section_refund_open"));
  tap(child<QPushButton>(again, QStringLiteral("prepaymentRefundContinue")));
  settle(10);
  ui::PaymentPage* refundPage = sheetPage();
  ASSERT_NE(refundPage, nullptr);
  // The helper finds visible widgets only, so a hidden button passes this check as well as an
  // absent one.
  EXPECT_EQ(child<QPushButton>(refundPage, QStringLiteral("advanceRefundCancel")), nullptr)
      << "no cancelling while a result is uncertain";
  tap(refundPage->payButton());
  QDeadlineTimer wait(std::chrono::seconds(20));
  while (!(nav->top() && nav->top()->kind() == ui::RouteKind::Dialog) && !wait.hasExpired()) settle(1);
  ASSERT_EQ(nav->top()->kind(), ui::RouteKind::Dialog);
  EXPECT_EQ(nav->top()->content()->objectName(), QStringLiteral("advanceRefundCheckDialog"));
  shot(QStringLiteral("advance_refund_check_dialog"));
  tap(child<QPushButton>(nav->top()->content(), QStringLiteral("choiceAction2")));  // "Отмена"
  settle(10);
  // Holds only if the question has closed and the sheet is on top again, so cancelling leaves the
  // refund open.
  EXPECT_NE(sheetPage(), nullptr) << "the screen stays";
}

TEST_F(ReservationPrepaymentsScreen, AnAdvanceInCashAndCardIsTakenFromTheEditorAndRefunded) {
  advanceInCashAndCardTakenAndRefunded();
}
TEST_F(ReservationPrepaymentsScreen, TheQuestionsOfAnUnrecordedStepAndTheRefundPanel) {
  questionsOfAnUnrecordedStepAndTheRefundPanel();
}
// The same screens on a phone and in English: nothing clipped, nothing left in Russian.
TEST_F(ReservationPrepaymentsScreen, AnAdvanceAndItsRefundOnAPhoneInEnglish) {
  // Comes before the scenario opens its first page, since the pages read their texts while they
  // are built.
  lookAs(phoneSize, "en");
  advanceInCashAndCardTakenAndRefunded();
}
TEST_F(ReservationPrepaymentsScreen, TheQuestionsAndTheRefundPanelOnAPhoneInEnglish) {
  lookAs(phoneSize, "en");
  questionsOfAnUnrecordedStepAndTheRefundPanel();
}

}  // namespace zelmora::payment::testing
