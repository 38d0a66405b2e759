// The editor's view in a window: what it shows for each stage of the terminal
// and the check, with the taps that move between them, and screenshots.

#include "editor_view_fixture.h"

#include "components/wrapping_wheel_picker.h"
#include "records/serving.h"
#include "screens/bank/pending_check_payment.h"
#include "screens/check_editor/check_footer.h"
#include "screens/check_editor/current_check_item_widget.h"
#include "screens/check_editor/current_check_widget.h"
#include "screens/check_editor/current_check_widget_blocked.h"
#include "screens/check_editor/current_check_widget_payment_route.h"
#include "support/screenshot.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace zelmora;
using namespace zelmora::ui;
using namespace zelmora::testing;

namespace {

// Puts a real CurrentCheckWidget over the fixture's state into a window. Tests call show() first,
// because find(), labelText() and settle() go through the editor pointer, which is null until
// then.
class EditorView : public EditorViewFixture {
 protected:
  void SetUp() override {
    EditorViewFixture::SetUp();
    window = std::make_unique<QWidget>();
    window->resize(720, 820);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The payment route is shared by the whole process. A test may replace it with a lambda that
    // refers to its own locals, so TearDown puts the saved one back.
    savedRoute = paymentPageRoute();
  }
  void TearDown() override {
    paymentPageRoute() = savedRoute;
    // The window owns the editor, and the editor works on the fixture's state, so the window has
    // to go before the base class tears down.
    window.reset();
    EditorViewFixture::TearDown();
  }

  CurrentCheckWidget* show(CurrentCheckWidgetInputs inputs = {}) {
    // A test may call show() more than once; the former editor is deleted at once so that only one
    // editor is in the window and listens to the state.
    delete editor;
    editor = new CurrentCheckWidget(*state, std::move(inputs), window.get());
    window->layout()->addWidget(editor);
    window->show();
    settle();
    return editor;
  }
  // Lets pending notices arrive, repaints without waiting for the editor's own schedule, then
  // delivers the deferred deletes, which pumping events alone may leave waiting. Without that last
  // step find() could return a replaced view that has the same object name.
  void settle() {
    pumpEvents(std::chrono::milliseconds(20));
    editor->repaintNow();
    pumpEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the views replaced go
  }
  // Searches the whole tree under the editor and gives null when no widget has both the name and
  // the type, which is how the tests check that a part is not shown.
  template <typename T = QWidget>
  T* find(const char* name) const {
    return editor->findChild<T*>(QString::fromLatin1(name));
  }
  // A missing label reads as an empty string, so a comparison with an expected text fails instead
  // of crashing.
  QString labelText(const char* name) const {
    auto* l = find<QLabel>(name);
    return l ? l->text() : QString();
  }
  void shot(const char* name) { saveScreenshot(window.get(), QString::fromLatin1(name)); }
  // Deletes the stored open shift directly, under the key made of the organization and the shift's
  // name, for example org1_shift_2. The editor is not told, so call this before show() or notify
  // the state afterwards.
  void dropShiftOf(const char* technicalName) {
    runVoidTask(box(store::boxes::currentShiftsBox).safeDelete(store::Key(QString(QStringLiteral("org1_") + QString::fromLatin1(technicalName)))));
  }

  std::unique_ptr<QWidget> window;
  CurrentCheckWidget* editor = nullptr;
  PaymentPageRoute savedRoute;
};

}  // namespace

// The wheel starts at 1 and runs in a ring from 1 to 15: one step back gives 15, twelve more give
// 3. Each turn must reach guestsForNewCheck at once, as that is the number the new check's first
// serving is opened with.
TEST_F(EditorView, EmptyEditorOpensACheckWithTheChosenGuests) {
  runVoidTask(state->setTableModeOn(true));
  show();
  ASSERT_EQ(editor->content(), CurrentCheckWidget::Content::emptyEditor);
  EXPECT_EQ(labelText("openCheckText"), "Откройте кассовый чек.");
  auto* wheel = find<WrappingWheelPicker>("guestsWheel");
  ASSERT_TRUE(wheel);
  EXPECT_EQ(wheel->first(), 1);
  EXPECT_EQ(wheel->last(), 15);
  wheel->turn(-1);
  EXPECT_EQ(wheel->value(), 15) << "the wheel wraps";
  EXPECT_EQ(editor->editorState().guestsForNewCheck, 15);
  wheel->turn(-12);
  EXPECT_EQ(editor->editorState().guestsForNewCheck, 3);
  shot("check_editor_empty");

  auto* open = find<QPushButton>("openCheckButton");
  ASSERT_TRUE(open);
  EXPECT_EQ(open->text(), "ОТКРЫТЬ ЧЕК");
  QTest::mouseClick(open, Qt::LeftButton);
  // Opening the check goes on after the click returns, so the test waits for the current check
  // before it looks at the view or the queue.
  waitUntil([&] { return state->getCurrentCheck() != nullptr; });
  settle();
  const auto check = state->getCurrentCheck();
  ASSERT_TRUE(check);
  EXPECT_EQ(editor->content(), CurrentCheckWidget::Content::check);
  const auto created = operationsOfType("CREATE_NEW_CHECK");
  ASSERT_EQ(created.size(), 1u);
  ASSERT_EQ(check->servings.size(), 1u) << "table mode: serving 1 with the guests picked";
  EXPECT_EQ(CurrentCheckWidgetState::_maxGuestsNumber(check->servings), 3);
}

// A check is current throughout, but one of the two units has no open shift, and that comes first:
// the column replaces the check until the missing shift is stored again.
TEST_F(EditorView, ShiftOpeningColumnStandsInForTheCheck) {
  create();
  dropShiftOf("shift_2");
  // The column's own place for the panel, whatever panel the app registered.
  const auto registered = std::exchange(CurrentCheckWidget::parts().shiftOpening, nullptr);
  show();
  // Put back right after the view is built and before the first assertion, so that a failing test
  // cannot leave the shared registration empty for the tests that follow.
  CurrentCheckWidget::parts().shiftOpening = registered;
  EXPECT_EQ(editor->content(), CurrentCheckWidget::Content::shiftOpening);
  EXPECT_EQ(labelText("shiftOpeningText"), "Откройте кассовые смены для всех юрлиц.");
  EXPECT_TRUE(find("shiftOpeningSlot")) << "the cash-desk administrator gets the opening panel's place";
  shot("check_editor_shift_opening");
  ASSERT_NO_FATAL_FAILURE(storeOpenShift("shift_2", "bu2", 2));
  // The shift was written straight into storage, so the notice is what makes the editor look at
  // its selected values again.
  state->notify();
  settle();
  EXPECT_EQ(editor->content(), CurrentCheckWidget::Content::check) << "the check comes back once all shifts are open";
}

// The foreign cloud prefix alone blocks this check; its lines and number are ordinary. Going back
// must both drop the current check and clear the page's selection, exactly once.
TEST_F(EditorView, BlockedCheckShowsTheReasonAndLeaves) {
  auto check = create();
  check->productsOrdered = {dish("borsch", "Борщ", 2, 300), dish("bread", "Хлеб", 1, 40)};
  check->cloudPrefix = QStringLiteral("other");
  runVoidTask(state->updateInLocalChecks(check, true));
  int cleared = 0;
  CurrentCheckWidgetInputs in;
  in.clearSelection = [&cleared] { ++cleared; };
  show(std::move(in));
  ASSERT_EQ(editor->content(), CurrentCheckWidget::Content::blocked);
  EXPECT_EQ(labelText("blockedCheckNumber"), QStringLiteral("Чек № ") + check->checkHumanName);
  EXPECT_EQ(labelText("blockedCheckReason"), checks::checkIssueReasonMessage(checks::CheckIssue::differentVenue));
  EXPECT_FALSE(find("blockedCheckRefresh")) << "only for settings not loaded";
  shot("check_editor_blocked");
  auto* back = find<QPushButton>("blockedCheckBack");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->text(), "Назад");
  QTest::mouseClick(back, Qt::LeftButton);
  // Leaving runs as a task: on a loaded machine it may take longer than a few milliseconds.
  EXPECT_TRUE(waitUntil([&] { return cleared == 1; }));
  EXPECT_FALSE(state->getCurrentCheck());
  EXPECT_EQ(cleared, 1);
}

// Loading the venue with one business unit fewer leaves the settings incomplete. No check exists
// yet, so there is neither a number to show nor a check to leave, and refreshing is the one way
// on.
TEST_F(EditorView, SettingsNotLoadedOffersTheRefresh) {
  units.pop_back();
  loadVenue();
  show();
  ASSERT_EQ(editor->content(), CurrentCheckWidget::Content::blocked);
  EXPECT_FALSE(find("blockedCheckNumber")) << "a new check: no number";
  EXPECT_FALSE(find("blockedCheckBack"));
  auto* refresh = find<QPushButton>("blockedCheckRefresh");
  ASSERT_TRUE(refresh);
  EXPECT_EQ(refresh->text(), "Обновить настройки");
  shot("check_editor_blocked_settings");
}

// The pending payment is matched by the check's technical name. While it waits, the footer must be
// absent altogether, so that the check can be neither sent, cancelled nor paid a second time from
// here.
TEST_F(EditorView, PendingCardPaymentShowsOnlyTheWaitingView) {
  auto check = create();
  check->productsOrdered = {line("soup", 1, 100)};
  boxPaymentPendingFor = check->checkTechnicalName;
  show();
  EXPECT_EQ(editor->content(), CurrentCheckWidget::Content::pendingPayment);
  EXPECT_TRUE(editor->findChild<bank::PendingCheckPayment*>());
  EXPECT_FALSE(find("checkFooter"));
  shot("check_editor_pending_payment");
}

// Follows one check through the footer's buttons: send, then pay with cancel-kitchen, then the
// bill's own cancel in place of cancel-kitchen, and at last the payment page.
TEST_F(EditorView, FooterStates) {
  auto check = create();
  auto soup = dish("soup", "Суп дня", 1, 250);
  soup->cookingPlaces = {QStringLiteral("hot")};
  check->productsOrdered = {soup, dish("mors", "Морс клюквенный", 2, 90)};
  runVoidTask(state->updateInLocalChecks(check, true));
  show();
  ASSERT_EQ(editor->content(), CurrentCheckWidget::Content::check);
  EXPECT_TRUE(find("sendToKitchenButton"));
  EXPECT_FALSE(find("payButton"));
  shot("check_editor_footer_send");

  QTest::mouseClick(find<QPushButton>("sendToKitchenButton"), Qt::LeftButton);
  // The click only starts the send. The loop gives it up to 100 rounds of 10 ms, about a second,
  // and ends early once the operation is queued.
  for (int i = 0; i < 100 && operationsOfType("SEND_CHECK_TO_KITCHEN").empty(); ++i)
    pumpEvents(std::chrono::milliseconds(10));
  settle();
  EXPECT_EQ(printer.quickSends, 1);
  EXPECT_TRUE(find("payButton"));
  EXPECT_TRUE(find("cancelKitchenButton"));
  shot("check_editor_footer_sent");

  // Taken from the state again instead of reusing the object from the start, so the edits land on
  // whatever check is current after the send.
  const auto current = state->getCurrentCheck();
  ASSERT_TRUE(current);
  current->appliedGiftCents = 10000;
  current->precheckPrintedDateTime = DateTime::local(2024, 3, 5, 12, 30);
  runVoidTask(state->setCurrentCheck(current));
  settle();
  EXPECT_FALSE(find("cancelKitchenButton"));
  EXPECT_TRUE(find("cancelPrecheckButton"));
  EXPECT_EQ(labelText("footerGift"), "Сертификатом: 100.00 ₽");
  shot("check_editor_footer_precheck");

  // Pay: the payment page with the starting method, then the page's selection cleared.
  QString method;
  int selectionCleared = 0;
  // Stands in for opening the payment page: it notes the method and returns at once, so the steps
  // that follow the page's closing run within the test.
  paymentPageRoute() = [&method](QWidget*, std::shared_ptr<sales::Check>, QString m) -> QCoro::Task<void> {
    method = m;
    co_return;
  };
  CurrentCheckWidgetInputs in;
  // A call without an id and without a product means that nothing is selected any more; other
  // selections are not counted.
  in.onLineSelected = [&selectionCleared](std::optional<QString> id, std::shared_ptr<sales::Product> product) {
    if (!id && !product) ++selectionCleared;
  };
  editor->setInputs(std::move(in));
  settle();
  QTest::mouseClick(find<QPushButton>("payButton"), Qt::LeftButton);
  pumpEvents(std::chrono::milliseconds(10));
  EXPECT_EQ(method, "cash");
  EXPECT_EQ(selectionCleared, 1);
}

// The first notice changes nothing the editor shows and must not cost a rebuild; the second comes
// with a new gift amount and must cost exactly one. The baseline is read after show() has settled,
// so the first build is not counted.
TEST_F(EditorView, RepaintsOnlyOnItsSelectedValues) {
  auto check = create();
  check->productsOrdered = {line("soup", 1, 100)};
  show();
  const int before = editor->rebuildCount();
  state->notify();  // a notice about other data
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_EQ(editor->rebuildCount(), before);
  check->appliedGiftCents = 500;
  state->notify();
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_EQ(editor->rebuildCount(), before + 1);
}

TEST_F(EditorView, PaymentPlaceholderShowsTheCheckAndCloses) {
  PaymentPlaceholderPage page(QStringLiteral("17"), QStringLiteral("cash"));
  page.resize(480, 400);
  page.show();
  auto* number = page.findChild<QLabel*>(QStringLiteral("paymentCheckNumber"));
  ASSERT_TRUE(number);
  EXPECT_EQ(number->text(), "Чек № 17");
  int closed = 0;
  QObject::connect(&page, &PaymentPlaceholderPage::closeRequested, [&closed] { ++closed; });
  // The page asks to be closed through a signal, so whoever opened it has to act on that; one
  // press must give one request.
  QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("paymentCloseButton")), Qt::LeftButton);
  EXPECT_EQ(closed, 1);
  saveScreenshot(&page, QStringLiteral("check_editor_payment_placeholder"));
}

// In this mode the page supplies the check through reservationPrint, and the tapped button's
// action name goes on to printReservation. No footer is shown, so the reservation cannot be sent
// or paid here.
TEST_F(EditorView, ReservationPrintModeOffersOnlyTheTwoPrintButtons) {
  auto preorder = create();
  preorder->productsOrdered = {dish("soup", "Суп дня", 1, 250)};
  std::vector<QString> printed;
  state->kitchenPrinting().printReservation = [&printed](std::shared_ptr<sales::Check>,
                                                         QString action) -> QCoro::Task<void> {
    printed.push_back(action);
    co_return;
  };
  CurrentCheckWidgetInputs in;
  in.reservationPrint = [preorder](QString) -> QCoro::Task<std::shared_ptr<sales::Check>> { co_return preorder; };
  in.printDisabled = true;
  // The inputs are passed as a copy because the same set is used again below with printing
  // allowed.
  show(in);
  ASSERT_EQ(editor->content(), CurrentCheckWidget::Content::reservationPrint);
  auto* kitchen = find<QPushButton>("reservationKitchenButton");
  auto* bill = find<QPushButton>("reservationPrecheckButton");
  ASSERT_TRUE(kitchen && bill);
  EXPECT_FALSE(kitchen->isEnabled());
  EXPECT_FALSE(bill->isEnabled());
  EXPECT_FALSE(find("checkFooter"));

  in.printDisabled = false;
  editor->setInputs(in);
  settle();
  // The button is looked up again: after new inputs the earlier pointers may belong to views that
  // have been replaced.
  QTest::mouseClick(find<QPushButton>("reservationPrecheckButton"), Qt::LeftButton);
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_EQ(printed, (std::vector<QString>{QStringLiteral("PRINT_RESERVATION_PRECHECK")}));
  EXPECT_EQ(editor->editorState().editedCheck, preorder) << "the answered check is kept as the edited one";
}

// The page owns this check and it never becomes part of the terminal's queue: saving calls
// onSavePreorder and leaves the number of queued operations as it was.
TEST_F(EditorView, PreorderModeSavesThroughThePageAndQueuesNothing) {
  auto own = std::make_shared<sales::Check>();
  own->checkTechnicalName = QStringLiteral("preorder_1");
  own->checkHumanName = QStringLiteral("П-1");
  own->productsOrdered = {dish("soup", "Суп дня", 1, 250)};
  int saves = 0;
  CurrentCheckWidgetInputs in;
  in.ownCheck = own;
  in.title = QStringLiteral("Предзаказ на 18:00");
  in.onSavePreorder = [&saves] { ++saves; };
  show(in);
  ASSERT_EQ(editor->content(), CurrentCheckWidget::Content::preorder);
  EXPECT_EQ(labelText("preorderTitle"), "Предзаказ на 18:00");
  auto* save = find<QPushButton>("savePreorderButton");
  ASSERT_TRUE(save);
  const auto queuedBefore = queued().size();
  QTest::mouseClick(save, Qt::LeftButton);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(queued().size(), queuedBefore);
  shot("check_editor_preorder");
}

// The refresh may already be over when the click returns, so the loading text is checked only if
// the panel still reports loading. What must hold in either case is the end: loading off and the
// first caption back.
TEST_F(EditorView, SettingsRefreshReadsLoadingWhileItRuns) {
  units.pop_back();
  loadVenue();
  show();
  auto* panel = editor->findChild<BlockedCheck*>();
  ASSERT_TRUE(panel);
  auto* refresh = panel->refreshButton();
  ASSERT_TRUE(refresh);
  QTest::mouseClick(refresh, Qt::LeftButton);
  if (panel->settingsLoading()) {
    EXPECT_EQ(refresh->text(), "Загрузка…");
    EXPECT_FALSE(refresh->isEnabled());
  }
  waitUntil([&] { return !panel->settingsLoading(); });
  EXPECT_FALSE(panel->settingsLoading());
  EXPECT_EQ(refresh->text(), "Обновить настройки");
}

// The bell needs three things together: the serving is sent, its call has not been made, and the
// bill is not printed. Each is broken in turn; the called mark is taken back before the bill is
// set, so the last refusal comes from the bill alone.
TEST_F(EditorView, ServingCallBellOnlyForASentServing) {
  auto check = tableCheckWithServings();
  EXPECT_TRUE(CheckFooter::showsServingCall(*check, *check->servings[0]));
  EXPECT_FALSE(CheckFooter::showsServingCall(*check, *check->servings[1])) << "not sent yet";
  check->servings[0]->kitchenNotifiedToStartCooking = true;
  EXPECT_FALSE(CheckFooter::showsServingCall(*check, *check->servings[0])) << "already called";
  check->servings[0]->kitchenNotifiedToStartCooking = false;
  check->precheckPrintedDateTime = DateTime::local(2024, 3, 5, 12);
  EXPECT_FALSE(CheckFooter::showsServingCall(*check, *check->servings[0])) << "bill printed";
}

namespace {

// Maps the visible line views by the line's id, so that two repaints can be compared widget by
// widget. Hidden views are skipped, and each line must have an id, since it is read without a
// check.
std::map<QString, CurrentCheckItemWidget*> lineViewsOf(CurrentCheckWidget* editor) {
  std::map<QString, CurrentCheckItemWidget*> views;
  for (auto* v : editor->findChildren<CurrentCheckItemWidget*>())
    if (v->isVisible()) views[*v->inputs().line->uniqueIdInCheck] = v;
  return views;
}

}  // namespace

// A change of one line builds that line's view again and nothing else of the
// lists; a line added or a serving changed builds them all.
TEST_F(EditorView, AChangedLineIsTheOnlyViewBuiltAgain) {
  struct Case {
    const char* name;
    bool table;
  };
  for (const Case c : {Case{"quick check", false}, Case{"table check", true}}) {
    SCOPED_TRACE(c.name);
    auto check = create();
    check->productsOrdered = {dish("soup", "Суп дня", 1, 250), dish("mors", "Морс клюквенный", 2, 90),
                              dish("tea", "Чай чёрный", 1, 60)};
    if (c.table) {
      // The table case needs a hall, a table and one serving with guest 1, and each line has to
      // name that serving and guest to find its place in the servings list.
      check->tableName = QStringLiteral("Стол 1");
      check->hallName = QStringLiteral("Зал");
      check->servings.clear();
      auto serving = std::make_shared<sales::Serving>();
      serving->servingNumber = sales::Number(qint64(1));
      serving->tablePersonsNumbers->push_back(sales::Number(qint64(1)));
      check->servings.push_back(serving);
      for (auto& l : check->productsOrdered) {
        l->servingNumber = sales::Number(qint64(1));
        l->tablePersonNumber = sales::Number(qint64(1));
      }
    }
    runVoidTask(state->updateInLocalChecks(check, true));
    show();
    ASSERT_EQ(editor->content(), CurrentCheckWidget::Content::check);
    ASSERT_EQ(bool(find(c.table ? "servingsList" : "checkLines")), true);
    // show() built the lists and repainted once more: nothing had changed, nothing was built.
    EXPECT_TRUE(editor->lastRepaintInPlace());
    EXPECT_EQ(editor->lineViewsBuilt(), 0);
    const auto before = lineViewsOf(editor);
    ASSERT_EQ(before.size(), 3u);
    // Outstanding paints are let through first; one arriving after the counts are read would look
    // like a needless repaint of an unchanged line.
    pumpEvents(std::chrono::milliseconds(20));
    const int soupPaints = before.at("soup")->paintCount();
    const int teaPaints = before.at("tea")->paintCount();

    // The mors goes from 2 to 3.
    const auto current = state->getCurrentCheck();
    current->productsOrdered[1]->setQuantity(sales::Number(qint64(3)));
    runVoidTask(state->setCurrentCheck(current));
    settle();
    pumpEvents(std::chrono::milliseconds(20));
    EXPECT_TRUE(editor->lastRepaintInPlace());
    EXPECT_EQ(editor->lineViewsBuilt(), 1);
    const auto after = lineViewsOf(editor);
    ASSERT_EQ(after.size(), 3u);
    // Equal pointers mean the very same widgets were kept, which is stricter than showing the same
    // texts.
    EXPECT_EQ(after.at("soup"), before.at("soup"));
    EXPECT_EQ(after.at("tea"), before.at("tea"));
    EXPECT_NE(after.at("mors"), before.at("mors"));
    EXPECT_EQ(after.at("mors")->texts().quantity, "3");
    EXPECT_EQ(after.at("soup")->paintCount(), soupPaints) << "an unchanged line is not painted again";
    EXPECT_EQ(after.at("tea")->paintCount(), teaPaints);
    // The footer has to follow even though the lists were mostly kept: 1 × 250 + 3 × 90 + 1 × 60 =
    // 580, up from 490 with two mors.
    EXPECT_EQ(find<QLabel>("footerAmount") ? find<QLabel>("footerAmount")->text() : QString(), "580.00 ₽");

    // A fourth line changes the lists' shape: all of them are built.
    current->productsOrdered.push_back(dish("bread", "Хлеб", 1, 20));
    if (c.table) {
      current->productsOrdered.back()->servingNumber = sales::Number(qint64(1));
      current->productsOrdered.back()->tablePersonNumber = sales::Number(qint64(1));
    }
    runVoidTask(state->setCurrentCheck(current));
    settle();
    EXPECT_FALSE(editor->lastRepaintInPlace());
    // All four views are counted, the three unchanged lines included, because adding a line gives
    // up the in-place repaint.
    EXPECT_EQ(editor->lineViewsBuilt(), 4);
    // Leaves no current check behind, so the table case starts from its own new check and not from
    // this one.
    runVoidTask(state->setCurrentCheck(nullptr));
    settle();
  }
}
