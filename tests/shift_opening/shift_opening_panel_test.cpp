// The shift-opening column of the check editor in a window: its three
// states, the cash field, the business-unit list, and opening both units of
// the demo venue through it.

#include "shift_opening/shift_opening_fixture.h"

#include "components/dialog_manager.h"
#include "components/loading_widget.h"
#include "keyboard/text_controller.h"
#include "keyboard/keyboard_overlay.h"
#include "keyboard/text_editing.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "screens/check_editor/current_check_widget.h"
#include "screens/check_editor/current_check_widget_state.h"
#include "screens/check_editor/shift_opening_panel.h"
#include "services/store/box_file.h"
#include "support/fake_clock_drive.h"
#include "support/screenshot.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gmock/gmock.h>

namespace zelmora::testing {
namespace {

using ui::CurrentCheckWidget;
using ui::ShiftOpeningState;

// Hosts a real CurrentCheckWidget in a window over the base fixture's state, and drives it as a
// cashier would: tap, enterCash and pick act on the widgets found by object name, then call settle
// so the column is rebuilt before the next check. Lookups go through visible each time, so a test
// sees what is shown now and not a pointer kept from an earlier state. waitForOpening carries an
// opening to its end by moving the fake clock.
class ShiftOpeningColumn : public ShiftOpeningFixture {
 protected:
  void SetUp() override {
    ShiftOpeningFixture::SetUp();
    window = std::make_unique<QWidget>();
    window->resize(720, 820);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    editor = new CurrentCheckWidget(*state, {}, window.get());
    layout->addWidget(editor);
    window->show();
    settle();
  }
  void TearDown() override {
    // The editor was built on a reference to the base fixture's state, so the window that owns it
    // goes first, before the base class tears down.
    window.reset();
    ShiftOpeningFixture::TearDown();
  }

  // Lets pending events run, forces a repaint, then pumps again for what the repaint itself
  // posted.
  void settle() {
    pumpEvents(std::chrono::milliseconds(20));
    editor->repaintNow();
    pumpEvents();
    // Widgets released with deleteLater are destroyed here; otherwise findChildren could still
    // return one from the previous state of the column.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Returns the first match not hidden within the window, or null. The tests use that null as the
  // sign that a control is not shown, so an object name changed in the panel turns an EXPECT_FALSE
  // on it into a check that passes for nothing.
  template <typename T = QWidget>
  T* visible(const char* name) const {
    for (T* w : editor->findChildren<T*>(QString::fromLatin1(name)))
      if (w->isVisibleTo(window.get())) return w;
    return nullptr;
  }
  // A failed ASSERT leaves this helper but not the test that called it, so later failures in the
  // same test may just follow from this one.
  void tap(const char* name) {
    auto* button = visible<QPushButton>(name);
    ASSERT_TRUE(button) << name;
    // A mouse click on a disabled button does nothing, so the state is checked first to get a
    // clear message.
    ASSERT_TRUE(button->isEnabled()) << name;
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
  }
  ShiftOpeningState& opening() { return ShiftOpeningState::of(*editor); }
  keyboard::VirtualKeyboardTextField* cashField() { return visible<keyboard::VirtualKeyboardTextField>("openingCashField"); }
  // What the field reports once the keyboard has edited its text.
  void enterCash(const QString& text) {
    auto* field = cashField();
    ASSERT_TRUE(field);
    // The controller is set before onChanged is called, because the value handed to onChanged is
    // read back from that controller.
    field->options().controller->setText(text);
    field->options().onChanged(text, field->options().controller->value());
    settle();
  }
  void pick(const QString& unitId) {
    auto* list = visible<QComboBox>("businessUnitsDropdown");
    ASSERT_TRUE(list);
    // Units are found by the id kept as item data, not by the label, as two units may share a
    // name. findData gives -1 for a unit that is not offered.
    const int index = list->findData(unitId);
    ASSERT_GE(index, 0) << unitId.toStdString();
    list->setCurrentIndex(index);
    // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the signal is
    // sent by hand.
    Q_EMIT list->activated(index);
    settle();
  }
  // False both for a disabled button and for a panel that is not shown.
  bool openEnabled() {
    auto* button = visible<QPushButton>("openShiftButton");
    return button && button->isEnabled();
  }
  // An opening is over when loading has ended and the panel has closed. A stopped opening keeps
  // its panel, so this wait would then run through all its rounds.
  void waitForOpening() {
    // At most 400 rounds of 20 ms, which is 8 seconds on the fake clock. Running out is not
    // reported here; the caller's own checks have to notice it.
    for (int i = 0; i < 400 && (editor->editorState().loading() || opening().openingPanel); ++i) {
      pumpEvents(std::chrono::milliseconds(5));
      zelmora::testing::awaitCallsBeforeFakeStep();
      // The clock moves last in a round, after events were pumped and calls awaited.
      clock.advanceMs(20);
    }
    settle();
  }
  void shot(const char* name) { saveScreenshot(window.get(), QString::fromLatin1(name)); }

  std::unique_ptr<QWidget> window;
  CurrentCheckWidget* editor = nullptr;
};

// Walks one column through its states in order: closed, opened with the amount and the unit
// changed several times, then cancelled.
TEST_F(ShiftOpeningColumn, ClosedOpenAndCancelled) {
  ASSERT_EQ(editor->content(), CurrentCheckWidget::Content::shiftOpening);
  EXPECT_TRUE(visible<QPushButton>("showShiftOpening"));
  EXPECT_FALSE(cashField());
  EXPECT_FALSE(visible<QComboBox>("businessUnitsDropdown"));
  shot("shift_opening_closed");

  tap("showShiftOpening");
  EXPECT_FALSE(visible<QPushButton>("showShiftOpening"));
  ASSERT_TRUE(cashField());
  auto* list = visible<QComboBox>("businessUnitsDropdown");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->count(), 2);
  // Nothing was chosen: the first unit without a shift is.
  EXPECT_EQ(list->currentIndex(), 0);
  EXPECT_EQ(list->itemData(0).toString(), QString::fromLatin1(standin::demo::businessUnitId1));
  EXPECT_EQ(state->selectedBusinessUnitId(), QString::fromLatin1(standin::demo::businessUnitId1));
  shot("shift_opening_first_unit");
  // Enabled only with an amount and a chosen unit.
  EXPECT_FALSE(openEnabled());
  enterCash(QStringLiteral("150,5"));
  // The comma is read as a decimal separator: "150,5" gives 150.5.
  EXPECT_EQ(opening().enteredAmount, sales::Number(150.5));
  EXPECT_TRUE(openEnabled());
  // Changing the unit must not drop the amount: the button stays enabled after the switch to the
  // second unit. Going back to the first sets up the selection checked at the end.
  pick(QString::fromLatin1(standin::demo::businessUnitId2));
  EXPECT_TRUE(openEnabled());
  pick(QString::fromLatin1(standin::demo::businessUnitId1));
  shot("shift_opening_open");

  // The field keeps its focus across a change: the panel is the same widget.
  auto* field = cashField();
  enterCash(QStringLiteral("15"));
  EXPECT_EQ(cashField(), field);
  // An emptied field means no amount at all, so enteredAmount holds nothing and the button goes
  // off again.
  enterCash(QString());
  EXPECT_FALSE(opening().enteredAmount);
  EXPECT_FALSE(openEnabled());

  enterCash(QStringLiteral("20"));
  tap("cancelShiftOpening");
  EXPECT_TRUE(visible<QPushButton>("showShiftOpening"));
  // Cancelling drops the typed 20 together with the panel and its validity flag, so the next
  // opening starts with an empty field.
  EXPECT_FALSE(opening().openingPanel);
  EXPECT_FALSE(opening().openingValid);
  EXPECT_TRUE(opening().cashText()->text().isEmpty());
  // The shared selection stays.
  EXPECT_EQ(state->selectedBusinessUnitId(), QString::fromLatin1(standin::demo::businessUnitId1));
}

// Checks two separate steps on the same texts: the field's own pattern, which decides what may be
// typed, and readAmount, which turns the text into a number.
TEST_F(ShiftOpeningColumn, TheCashFieldsPatternAndReading) {
  tap("showShiftOpening");
  ASSERT_TRUE(cashField());
  // The pattern is taken from the live field, which exists only after the panel was opened.
  const keyboard::InputFilter filter(*cashField()->options().numberInputRegex);
  struct Case {
    const char* text;
    bool accepted;
    std::optional<sales::Number> amount;
  };
  const Case cases[] = {
      {"150", true, sales::Number(qint64(150))}, {"150,5", true, sales::Number(150.5)},
      {"150.", true, sales::Number(150.0)},      {"0.07", true, sales::Number(0.07)},
      {"1.5.", false, {}},                       {"1,,", false, {}},
      {"12a", false, {}},                        {".5", false, {}},
      {",", false, {}},
  };
  // A text must start with a digit and may hold one separator. "150." passes because it is a stage
  // on the way to "150.5", and it already reads as 150; "1.5." and "1,," fail on the second
  // separator.
  for (const auto& c : cases) {
    EXPECT_EQ(filter.accepts(QString::fromLatin1(c.text)), c.accepted) << c.text;
    // Rejected texts are not read, as the filter keeps them out of the field.
    if (c.accepted) {
      EXPECT_EQ(ShiftOpeningState::readAmount(QString::fromLatin1(c.text)), c.amount) << c.text;
    }
  }
  // Empty text reads as no amount rather than as zero. The difference matters, because an entered
  // "0" is a valid amount that enables the button.
  EXPECT_FALSE(ShiftOpeningState::readAmount(QString()));
}

TEST_F(ShiftOpeningColumn, TheListSelectsTheOfferedUnitNotANamesake) {
  // A unit of another organization with the name of the first, loaded last.
  auto units = state->businessUnits();
  // A copy of the unit, so that the new id does not change the first unit through its shared
  // pointer. The name stays equal on purpose.
  auto namesake = std::make_shared<sales::BusinessUnit>(*units.front());
  namesake->id = QStringLiteral("other-org-bu");
  units.push_back(namesake);
  state->setBusinessUnits(units);
  tap("showShiftOpening");
  pick(QString::fromLatin1(standin::demo::businessUnitId1));
  // Both units answer to the same name, so a choice resolved by name could end at "other-org-bu".
  // The selection has to follow the id of the listed item.
  EXPECT_EQ(state->selectedBusinessUnitId(), QString::fromLatin1(standin::demo::businessUnitId1));
  EXPECT_EQ(opening().chosenUnitName, units.front()->name);
  // The face shows the chosen unit after a repaint.
  editor->repaintNow();
  settle();
  auto* list = visible<QComboBox>("businessUnitsDropdown");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->currentText(), units.front()->name);
}

// A stopped opening must cost the cashier nothing: the panel stays with its amount, and the same
// press works once the checklists are closed.
TEST_F(ShiftOpeningColumn, OpenChecklistsShowTheWarningAndKeepTheAmount) {
  standin::cloudShifts(mobile).openChecklistsBeforeOpening = 1;
  tap("showShiftOpening");
  enterCash(QStringLiteral("150"));
  pick(QString::fromLatin1(standin::demo::businessUnitId1));
  tap("openShiftButton");
  // Waits for loading alone and not through waitForOpening, since the panel is expected to stay
  // open here.
  for (int i = 0; i < 400 && editor->editorState().loading(); ++i) {
    pumpEvents(std::chrono::milliseconds(5));
    zelmora::testing::awaitCallsBeforeFakeStep();
    clock.advanceMs(20);
  }
  settle();
  auto* warning = visible<QWidget>("openChecklistsWarning");
  ASSERT_TRUE(warning);
  EXPECT_TRUE(opening().openingPanel);
  EXPECT_EQ(opening().enteredAmount, sales::Number(qint64(150)));
  // Neither the books nor the register were touched: no queued operation and no command at all,
  // not even the reading of the drawer.
  EXPECT_TRUE(openShiftOperations().empty());
  EXPECT_TRUE(standin::relayBoxRegisters(relay).commands.empty());
  shot("shift_opening_checklist_warning");

  // The next attempt clears it.
  standin::cloudShifts(mobile).openChecklistsBeforeOpening = 0;
  // Pressed again without entering anything: the amount and the unit from the first attempt are
  // still in place.
  tap("openShiftButton");
  waitForOpening();
  EXPECT_FALSE(opening().checklistWarning);
  EXPECT_EQ(openShiftOperations().size(), 1u);
}

// After the first opening the second unit still lacks a shift, so the editor must return to shift
// opening for the next round. When both have one, it shows the empty editor. The traffic at the
// end covers both openings, so the second unit added no register command.
TEST_F(ShiftOpeningColumn, OpeningBothDemoUnitsQueuesTwoShiftsAndShowsTheEmptyEditor) {
  for (const char* unitId : {standin::demo::businessUnitId1, standin::demo::businessUnitId2}) {
    SCOPED_TRACE(unitId);
    ASSERT_EQ(editor->content(), CurrentCheckWidget::Content::shiftOpening);
    tap("showShiftOpening");
    enterCash(QStringLiteral("150"));
    pick(QString::fromLatin1(unitId));
    tap("openShiftButton");
    waitForOpening();
  }
  EXPECT_EQ(openShiftOperations().size(), 2u);
  EXPECT_EQ(editor->content(), CurrentCheckWidget::Content::emptyEditor);
  // The first unit's register hangs on the relay box: drawer 200, so a cash-out of 50 and its shift.
  EXPECT_THAT(registerTraffic(), ::testing::ElementsAre("/getCashInDrawer", "/makeFiscalPayout 50.0", "/openShift"));
  shot("shift_opening_done");
}

// A disk behind heavy write-back: the opening waits for the queued shift to be on disk, its button
// turned to a spinner, and the shift is there only then, queued once.
TEST_F(ShiftOpeningColumn, ASlowDiskKeepsTheOpeningUnderItsSpinnerUntilTheShiftIsOnDisk) {
  // The first unit's shift opens on its register first.
  const QString unit = QString::fromLatin1(standin::demo::businessUnitId1);
  tap("showShiftOpening");
  enterCash(QStringLiteral("150"));
  pick(unit);
  // Slowed just before the press, so the steps that fill the panel are not held up.
  store::BoxFile::setSlowSyncForTesting(std::chrono::milliseconds(2000));
  // The setting is made through a static function and would outlive this test. The destructor puts
  // it back on each way out, including an ASSERT that returns early.
  struct Restore {
    ~Restore() { store::BoxFile::setSlowSyncForTesting(std::chrono::milliseconds(0)); }
  } restore;
  tap("openShiftButton");
  // The register's steps are done; the shift's queued opening is on its way to the disk.
  QDeadlineTimer registerDone(std::chrono::seconds(30));
  // "/openShift" is the register's last step, so once it is the latest command only the books are
  // left to do.
  while (registerTraffic().empty() || registerTraffic().back() != "/openShift") {
    ASSERT_FALSE(registerDone.hasExpired()) << "the register did not open its shift";
    pumpEvents(std::chrono::milliseconds(5));
    zelmora::testing::awaitCallsBeforeFakeStep();
    clock.advanceMs(20);
  }
  // 300 ms is well within the 2000 ms the disk is slowed by, so the write is still under way when
  // the checks below look at the column.
  pumpEvents(std::chrono::milliseconds(300));
  settle();
  EXPECT_TRUE(editor->editorState().loading());
  EXPECT_FALSE(state->getCurrentShift(unit)) << "not open before its queued opening is on disk";
  auto* button = visible<QPushButton>("openShiftButton");
  ASSERT_TRUE(button);
  EXPECT_FALSE(button->isEnabled()) << "a second press opens nothing";
  EXPECT_TRUE(button->text().isEmpty());
  // The spinner is looked for inside the button, whose label is empty meanwhile.
  auto* spinner = button->findChild<ui::LoadingWidget*>();
  ASSERT_TRUE(spinner);
  EXPECT_TRUE(spinner->isVisible());
  shot("shift_opening_slow_disk");

  store::BoxFile::setSlowSyncForTesting(std::chrono::milliseconds(0));
  QDeadlineTimer written(std::chrono::seconds(60));
  // Running out of the 60 seconds only ends the loop; the loading check after it then fails.
  while ((editor->editorState().loading() || opening().openingPanel) && !written.hasExpired()) {
    pumpEvents(std::chrono::milliseconds(5));
    zelmora::testing::awaitCallsBeforeFakeStep();
    clock.advanceMs(20);
  }
  settle();
  EXPECT_FALSE(editor->editorState().loading());
  // The same call gave nothing while the write was pending, so the shift appeared between the two
  // checks.
  EXPECT_TRUE(state->getCurrentShift(unit));
  EXPECT_EQ(openShiftOperations().size(), 1u);
}

// Follows the shared selection through two openings: from the first unit to the second, and then
// to none.
TEST_F(ShiftOpeningColumn, AfterAnOpeningTheListOffersTheUnitsStillWithoutAShiftTheFirstChosen) {
  const QString first = QString::fromLatin1(standin::demo::businessUnitId1);
  const QString second = QString::fromLatin1(standin::demo::businessUnitId2);
  tap("showShiftOpening");
  enterCash(QStringLiteral("5000"));
  pick(first);
  tap("openShiftButton");
  waitForOpening();
  ASSERT_EQ(openShiftOperations().size(), 1u);
  EXPECT_EQ(state->selectedBusinessUnitId(), second);

  tap("showShiftOpening");
  auto* list = visible<QComboBox>("businessUnitsDropdown");
  ASSERT_TRUE(list);
  // The unit that got its shift has left the list, so the second one now stands at index 0 and is
  // chosen without a pick.
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->itemData(0).toString(), second);
  EXPECT_EQ(list->currentIndex(), 0);
  EXPECT_EQ(list->currentText(), state->getBusinessUnitById(second)->name);
  EXPECT_FALSE(openEnabled()) << "no amount yet";
  // Zero is an amount like any other, unlike the empty field just before it.
  enterCash(QStringLiteral("0"));
  EXPECT_TRUE(openEnabled());
  shot("shift_opening_second_unit");
  tap("openShiftButton");
  waitForOpening();
  EXPECT_EQ(openShiftOperations().size(), 2u);
  EXPECT_TRUE(state->getCurrentShift(second));
  // With a shift open in both units there is nothing left to choose, so the selection is cleared
  // rather than left on the last unit.
  EXPECT_FALSE(state->selectedBusinessUnitId());
}

// Covers a selection that went stale in two ways: before the panel opens, where it is replaced,
// and while it is open, where it is refused.
TEST_F(ShiftOpeningColumn, AUnitWhoseShiftIsOpenIsNeverOfferedAsChosen) {
  const QString first = QString::fromLatin1(standin::demo::businessUnitId1);
  const QString second = QString::fromLatin1(standin::demo::businessUnitId2);
  // The first unit's shift was opened elsewhere (the shift page) while it stayed selected.
  storeShift(QStringLiteral("opened-elsewhere"), first, DateTime::utc(2024, 3, 5, 6, 0));
  state->setSelectedBusinessUnitId(first);
  settle();
  tap("showShiftOpening");
  // Opening the panel moved the selection from the first unit, which has a shift, to the first one
  // on offer.
  EXPECT_EQ(state->selectedBusinessUnitId(), second);
  auto* list = visible<QComboBox>("businessUnitsDropdown");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->currentText(), state->getBusinessUnitById(second)->name);
  // Chosen again while the panel is open: the open button refuses it instead of doing nothing.
  state->setSelectedBusinessUnitId(first);
  // With an amount entered, the unit is the one reason left for the button to be off.
  enterCash(QStringLiteral("10"));
  EXPECT_FALSE(openEnabled());
  list = visible<QComboBox>("businessUnitsDropdown");
  ASSERT_TRUE(list);
  // The selected unit is not among the items, so no item is current and the face falls back to its
  // placeholder.
  EXPECT_EQ(list->currentIndex(), -1);
  EXPECT_EQ(list->placeholderText(), QStringLiteral("Выберите юрлицо"));
}

TEST_F(ShiftOpeningColumn, ARegisterRefusalIsToldOnceTheShiftIsOpen) {
  // This answer is queued for the register's own shift, so the request succeeds over HTTP but
  // carries a refusal.
  relay.http().queue("POST", QStringLiteral("/openShift"),
                     standin::HttpAnswer::json(R"({"success":false,"errorString":"Нет бумаги"})"));
  // The waiting errors are read through a static function and may hold some from before, so the
  // test compares with this count instead of expecting one.
  const auto before = ui::DialogManager::waitingErrors().size();
  tap("showShiftOpening");
  // 200 equals what the drawer holds, so no cash has to be moved and the refused shift is the
  // single failure to tell.
  enterCash(QStringLiteral("200"));
  pick(QString::fromLatin1(standin::demo::businessUnitId1));
  tap("openShiftButton");
  waitForOpening();
  EXPECT_EQ(openShiftOperations().size(), 1u);
  ASSERT_EQ(ui::DialogManager::waitingErrors().size(), before + 1);
  EXPECT_EQ(ui::DialogManager::waitingErrors().back(),
            shift_opening::registerShiftRefusedText(QStringLiteral("Нет бумаги")));
}

TEST_F(ShiftOpeningColumn, OnlyKassaAdminStaffGetThePanel) {
  // A copy is changed and set, so that the staff member already held by the state is not altered
  // behind its back.
  auto staff = std::make_shared<sales::StaffMember>(*state->getAuthenticatedStaffMember());
  // Access to the "kassa" module stays, which shows that the module alone does not bring the
  // panel; the kassaAdmin flag decides.
  staff->kassaAdmin = false;
  staff->accessModules = std::make_shared<Json>(Json{{"kassa", true}});
  state->setAuthenticatedStaffMember(staff);
  editor->repaintNow();
  settle();
  // The column keeps its shift-opening content for such staff; what is gone is the button that
  // leads into the panel.
  EXPECT_EQ(editor->content(), CurrentCheckWidget::Content::shiftOpening);
  EXPECT_FALSE(visible<QPushButton>("showShiftOpening"));
}


// Uses a narrow window together with a longer amount, the case where the two buttons have the
// least room.
TEST_F(ShiftOpeningColumn, APhoneShowsThePanelWhole) {
  window->resize(360, 740);
  settle();
  tap("showShiftOpening");
  enterCash(QStringLiteral("1500,75"));
  pick(QString::fromLatin1(standin::demo::businessUnitId2));
  for (const char* name : {"cancelShiftOpening", "openShiftButton"}) {
    auto* button = visible<QPushButton>(name);
    ASSERT_TRUE(button) << name;
    // A button narrower than the drawn width of its label would cut the text off.
    EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text())) << name;
  }
  shot("shift_opening_phone");
}

}  // namespace
}  // namespace zelmora::testing
