// The schedule page and its edit sheet against the cloud stand-in, signed in
// as the manager (a schedule administrator): the filters, today's row, cell
// selection by long press and taps, a save of a night shift, a refused save
// that keeps the sheet and the grid as they were, the clear, a load that
// another list load supersedes, and a member who may only look.

#include "schedule/schedule_cloud_fixture.h"

#include "components/app_bar.h"
#include "components/navigator.h"
#include "components/theme.h"
#include "keyboard/keyboard_overlay.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/locale.h"
#include "l10n/localization.h"
#include "records/role.h"
#include "screens/payment/payment_switch.h"
#include "screens/schedule/schedule_edit_sheet.h"
#include "screens/schedule/schedule_grid.h"
#include "screens/schedule/schedule_page.h"
#include "state/app_state_areas.h"
#include "state/app_state_model.h"
#include "support/fake_clock_drive.h"
#include "support/navigator_window.h"
#include "support/paint_counter.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace zelmora::testing {
namespace {

using namespace ui;
namespace ss = standin::schedule;

// Drives a real page in a window of its own: open pushes it, press sends mouse events to its grid,
// and openSheet goes through the change button. Time is the fake clock's, so tests wait with until
// and settle and do not sleep. A cell is named by its row, an index into days(), and by a column
// or a staff id; the column counts the members under the chosen filter, so column 0 is a different
// person after a filter click.
class SchedulePageTest : public ScheduleCloudTest {
 protected:
  void TearDown() override {
    // The page was built on *state, so the window is destroyed before the base fixture is taken
    // down.
    window.reset();
    // The palette belongs to the whole application; without this the dark one would stay for the
    // tests that follow.
    QGuiApplication::setPalette(_light);
    ScheduleCloudTest::TearDown();
  }

  // Each call replaces the window, which destroys the earlier page and its sheet, so pointers from
  // a previous call must not be used again. The localization scope is put on the window before the
  // navigator and the page are made, so they are built under the chosen language.
  SchedulePage* open(const char* language = nullptr, QSize size = {1280, 800}) {
    window = std::make_unique<QWidget>();
    if (language) {
      auto* scope = new l10n::LocalizationScope(window.get());
      scope->setLocale(l10n::Locale(QString::fromLatin1(language), QStringLiteral("GB")));
    }
    auto [host, nav] = showNavigatorWindow(*window, size);
    navigator = nav;
    auto* page = new SchedulePage(*state);
    nav->push(page, {.name = QStringLiteral("schedule")});
    return page;
  }
  bool loaded(SchedulePage* page, int loads = 1) {
    // loading() is also false before a load has begun, so the count is checked as well. It rises
    // when a load starts, so a test that expects a reload passes the number it waits for.
    return until([&] { return !page->loading() && page->loadCount() >= loads; });
  }
  bool until(const std::function<bool()>& condition) { return advanceFakeClockUntil(clock, condition, 20); }
  void settle(int turns = 10) { settleFakeClock(clock, turns); }
  void shoot(const QString& name) {
    settle(5);
    saveScreenshot(window.get(), name);
  }
  void dark() {
    QPalette p = _light;
    p.setColor(QPalette::Window, QColor::fromRgba(0xFF303030));
    QGuiApplication::setPalette(p);
  }

  // A press on the cell, held `holdMs` on the fake clock, then released.
  void press(SchedulePage* page, int row, int column, qint64 holdMs) {
    QWidget* viewport = page->grid()->viewport();
    // Scrolling moves the cells, so the rectangle is read only after the grid has scrolled and
    // settled. Otherwise the press could land on another row.
    page->grid()->scrollTo(page->grid()->gridModel()->index(row, column));
    settle(2);
    const QPoint at = page->grid()->cellRect(row, column).center();
    QMouseEvent down(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &down);
    // The hold is made of steps of 50 ms and rounds up: 120 ms would take three steps, 150 ms in
    // all. With a hold of 0 the loop is skipped and the press is a plain tap.
    for (qint64 held = 0; held < holdMs; held += 50) {
      zelmora::testing::awaitCallsBeforeFakeStep();
      clock.advanceMs(50);
      spinRealMs(1);
    }
    QMouseEvent up(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &up);
    settle(2);
  }
  // 100 ms over the threshold, so the long press has been recognised before the button is
  // released.
  void longPress(SchedulePage* page, int row, int column) { press(page, row, column, scheduleLongPressMs + 100); }
  void tap(SchedulePage* page, int row, int column) { press(page, row, column, 0); }

  // Reads the mark from the day's data and not from the painted cell, so it also works for a
  // member whose column is not shown.
  bool selected(SchedulePage* page, int row, const char* staffId) {
    return staff::scheduleCellSelected(*page->days()[std::size_t(row)], QString::fromLatin1(staffId));
  }
  // Takes the text from the function that works out a cell's content, so no pixels have to be
  // read.
  QString cellText(SchedulePage* page, int row, const char* staffId) {
    const auto& data = page->grid()->gridModel()->gridData();
    return scheduleCellContent(data, *page->days()[std::size_t(row)], QString::fromLatin1(staffId)).topLine;
  }
  QStringList filterTexts(SchedulePage* page) {
    QStringList out;
    for (QPushButton* b : page->filterButtons()) out << b->text();
    return out;
  }
  // Returns null when the role has no button, and the tests click the result directly, so the role
  // must have a member in the loaded staff.
  QPushButton* filter(SchedulePage* page, const char* roleId) {
    for (QPushButton* b : page->filterButtons())
      if (b->property("roleId").toString() == QLatin1String(roleId)) return b;
    return nullptr;
  }
  // A closed sheet can still be among the window's children until it is deleted, so disposed ones
  // are passed over. A null result is how the tests tell that the sheet has closed.
  ScheduleEditSheet* sheet() const {
    for (auto* s : window->findChildren<ScheduleEditSheet*>())
      if (s->isVisible() && !s->isDisposed()) return s;
    return nullptr;
  }
  QWidget* visible(const char* name) const {
    for (QWidget* w : window->findChildren<QWidget*>(QString::fromLatin1(name)))
      if (w->isVisible()) return w;
    return nullptr;
  }
  ScheduleEditSheet* openSheet(SchedulePage* page) {
    // ASSERT macros need a function that returns void, so this one uses EXPECT and returns null
    // when no sheet came. Callers assert on the result.
    EXPECT_TRUE(page->changeButton() && page->changeButton()->isEnabled());
    if (page->changeButton()) page->changeButton()->click();
    until([&] { return sheet() != nullptr; });
    settle(10);  // the sheet slides in
    return sheet();
  }
  // The night shift of 22, 00, 06, 00 at the café, chosen through its popup.
  void fillNightShift(ScheduleEditSheet* s) {
    s->organizationChooser()->click();
    // A failed ASSERT here leaves this helper but not the test that called it.
    ASSERT_TRUE(until([&] { return visible("actionSheet") != nullptr; }));
    settle(10);
    QPushButton* cafe = nullptr;
    for (auto* b : visible("actionSheet")->findChildren<QPushButton*>())
      if (b->text() == QStringLiteral("Демо-кафе")) cafe = b;
    ASSERT_TRUE(cafe);
    EXPECT_EQ(visible("actionSheet")->findChildren<QPushButton*>().size(), 2u) << "the two venues, no cancel";
    cafe->click();
    ASSERT_TRUE(until([&] { return s->form().organizationId == QStringLiteral("demo-org-1"); }));
    settle(10);
    // The four fields are start hour, start minute, end hour and end minute. The end, 06:00, lies
    // before the start, 22:00, and the form accepts that as a shift that runs past midnight.
    const char* times[] = {"22", "00", "06", "00"};
    for (int i = 0; i < 4; ++i) s->timeController(i)->setText(QString::fromLatin1(times[i]));
  }

  std::unique_ptr<QWidget> window;
  Navigator* navigator = nullptr;
  QPalette _light = QGuiApplication::palette();
};

TEST_F(SchedulePageTest, OnlyMeAndTheRolesWithMembersTodayScrolledTo) {
  SchedulePage* page = open();
  ASSERT_TRUE(loaded(page));
  settle();
  // The courier's role is not in the schedule; the manager's has its member, signed in without the module.
  EXPECT_EQ(filterTexts(page), QStringList({QStringLiteral("ТОЛЬКО Я"), QStringLiteral("УПРАВЛЯЮЩИЙ"),
                                            QStringLiteral("КАССИР"), QStringLiteral("ОФИЦИАНТ")}));
  EXPECT_TRUE(page->filterButtons()[0]->property("chosen").toBool());
  EXPECT_EQ(page->getStaffMembersFiltered().size(), 1u);
  // Under "only me" a single column takes all that the date column leaves of 800, although the
  // window is 1280 wide. A role filter uses a fixed column width instead.
  EXPECT_EQ(page->grid()->horizontalHeader()->sectionSize(0), 800 - scheduleDateColumnWidth);
  // Rows are days, 31 of them, with the fake clock's 5 March at index 15.
  EXPECT_EQ(page->todayRow(), 15);
  EXPECT_TRUE(page->grid()->gridModel()->isToday(15));
  EXPECT_EQ(page->grid()->topRow(), 12) << "today's row less three at the top";
  EXPECT_EQ(page->appBar()->title(), QStringLiteral("Расписание смен"));
  EXPECT_EQ(cellText(page, 0, "demo-staff-manager"), QStringLiteral("ОТПУСК"));
  // The kitchen's icon as the image cache would bring it, faded in over 300 ms.
  const auto content = scheduleCellContent(page->grid()->gridModel()->gridData(), *page->days()[15],
                                           QStringLiteral("demo-staff-manager"));
  EXPECT_EQ(content.topLine, QStringLiteral("09:00-18:30"));
  EXPECT_TRUE(content.leader);
  EXPECT_EQ(content.venueName, QStringLiteral("Демо-кафе"));
  EXPECT_EQ(content.background, QColor(0x24, 0xAC, 0x5C));
  ASSERT_TRUE(content.iconLink.endsWith(QStringLiteral("/images/cookingPlace/kitchen.png")));
  ScheduleIconImages* icons = page->grid()->images();
  // The image is put in by hand, and the fade starts at that moment on the fake clock: opacity 0
  // at once, 150 of 300 ms gives 0.5, and after 350 ms it stays at 1.
  icons->putDecoded(content.iconLink, CoverImageLoader::decodeCover(ss::cookingPlaceIcon(QStringLiteral("kitchen")), 40));
  EXPECT_EQ(icons->opacity(content.iconLink, clock.nowMs()), 0.0);
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(150);
  EXPECT_NEAR(icons->opacity(content.iconLink, clock.nowMs()), 0.5, 0.01);
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(200);
  EXPECT_EQ(icons->opacity(content.iconLink, clock.nowMs()), 1.0);
  page->grid()->viewport()->update();
  shoot(QStringLiteral("schedule_only_me_ru"));
  page->grid()->scrollToRow(0);
  shoot(QStringLiteral("schedule_only_me_leave_ru"));

  filter(page, "demo-role-cashier")->click();
  settle();
  EXPECT_EQ(page->selectedRole()->id, "demo-role-cashier");
  ASSERT_EQ(page->getStaffMembersFiltered().size(), 1u);
  EXPECT_EQ(page->getStaffMembersFiltered()[0]->id, "demo-staff-cashier");
  EXPECT_EQ(page->grid()->horizontalHeader()->sectionSize(0), scheduleRoleColumnWidth);
  EXPECT_TRUE(filter(page, "demo-role-cashier")->property("chosen").toBool());
  EXPECT_EQ(cellText(page, 0, "demo-staff-cashier"), QStringLiteral("16:00-23:45"));
  EXPECT_EQ(page->loadCount(), 1) << "a filter only repaints";
  const QString bar = scheduleCellContent(page->grid()->gridModel()->gridData(), *page->days()[0],
                                          QStringLiteral("demo-staff-cashier")).iconLink;
  icons->putDecoded(bar, CoverImageLoader::decodeCover(ss::cookingPlaceIcon(QStringLiteral("bar")), 40));
  zelmora::testing::awaitCallsBeforeFakeStep();
  // 400 ms is longer than the fade, so the screenshot shows the icon at full strength.
  clock.advanceMs(400);
  shoot(QStringLiteral("schedule_role_ru"));
}

// The staff list still loading when the page opened: its roles and members come to the page
// when it comes, the scroll kept.
TEST_F(SchedulePageTest, StaffThatComeAfterTheLoadJoinTheFiltersAndTheGrid) {
  const StaffMemberList staff = state->staffMembers();
  // The manager was signed in while the list was full and stays signed in. Just the list is empty,
  // which is why "only me" is offered but finds no member to show.
  state->setStaffMembers({});
  SchedulePage* page = open();
  ASSERT_TRUE(loaded(page));
  settle();
  EXPECT_EQ(filterTexts(page), QStringList({QStringLiteral("ТОЛЬКО Я")}));
  EXPECT_TRUE(page->getStaffMembersFiltered().empty());
  const int top = page->grid()->topRow();
  state->setStaffMembers(staff);
  // Setting the list is followed by an explicit notice for the staff area, and it is this notice
  // that the page answers by rebuilding its filters and columns.
  state->notify(area::staff);
  settle();
  EXPECT_EQ(filterTexts(page), QStringList({QStringLiteral("ТОЛЬКО Я"), QStringLiteral("УПРАВЛЯЮЩИЙ"),
                                            QStringLiteral("КАССИР"), QStringLiteral("ОФИЦИАНТ")}));
  ASSERT_EQ(page->getStaffMembersFiltered().size(), 1u);
  EXPECT_EQ(page->getStaffMembersFiltered()[0]->id, QStringLiteral("demo-staff-manager"));
  EXPECT_EQ(cellText(page, 0, "demo-staff-manager"), QStringLiteral("ОТПУСК"));
  EXPECT_EQ(page->grid()->topRow(), top);
}

TEST_F(SchedulePageTest, LongPressSelectsTapsToggleAndANightShiftIsSaved) {
  SchedulePage* page = open();
  ASSERT_TRUE(loaded(page));
  filter(page, "demo-role-waiter")->click();
  settle();
  EXPECT_FALSE(page->changeButton()->isEnabled());
  tap(page, 14, 0);
  EXPECT_FALSE(selected(page, 14, "demo-staff-waiter")) << "a tap outside selection mode does nothing";
  longPress(page, 16, 0);
  EXPECT_TRUE(selected(page, 16, "demo-staff-waiter"));
  EXPECT_TRUE(page->selectionMode());
  EXPECT_TRUE(page->changeButton()->isEnabled());
  // In selection mode todayRow() answers 0, while the rows keep their numbers: row 15, tapped
  // further down, is still sent as 5 March.
  EXPECT_EQ(page->todayRow(), 0);
  tap(page, 17, 0);
  // Two taps select the cell and release it again. The entry stays behind as {"selected":false},
  // so a selected cell has to be told by the value and not by the entry being there.
  tap(page, 19, 0);
  tap(page, 19, 0);
  EXPECT_TRUE(selected(page, 17, "demo-staff-waiter"));
  EXPECT_FALSE(selected(page, 19, "demo-staff-waiter"));
  EXPECT_EQ(page->days()[19]->entry(QStringLiteral("demo-staff-waiter"))->dump(), R"({"selected":false})");
  shoot(QStringLiteral("schedule_selection_ru"));

  // The waiter's night shift at the terrace, a venue the list does not know: no colour, no name.
  const auto terrace = scheduleCellContent(page->grid()->gridModel()->gridData(), *page->days()[12],
                                           QStringLiteral("demo-staff-waiter"));
  EXPECT_EQ(terrace.topLine, QStringLiteral("22:00-06:00"));
  EXPECT_FALSE(terrace.background.has_value());
  EXPECT_TRUE(terrace.venueName.isEmpty());
  // Row 15 is tapped last but is the earliest day, so it fills the form and comes first in the
  // posted cells. Dates set the order, not the taps.
  tap(page, 15, 0);
  ScheduleEditSheet* s = openSheet(page);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->title(), QStringLiteral("Изменение 3 смен"));
  EXPECT_EQ(s->form().organizationId, "demo-org-1") << "prefilled from the earliest selected day";
  EXPECT_EQ(s->timeController(0)->text(), "22");
  EXPECT_EQ(s->timeController(1)->text(), "0");
  EXPECT_EQ(s->organizationChooser()->text(), QStringLiteral("Демо-кафе"));
  EXPECT_EQ(s->cookingPlaceChooser()->text(), QStringLiteral("Выберите цех"));
  fillNightShift(s);
  // Hours run from 0 to 23, so 24 blocks the save, and putting 22 back allows it again without
  // reopening the sheet.
  s->timeController(0)->setText(QStringLiteral("24"));
  EXPECT_FALSE(s->saveButton()->isEnabled());
  shoot(QStringLiteral("schedule_sheet_invalid_ru"));
  s->timeController(0)->setText(QStringLiteral("22"));
  ASSERT_TRUE(s->saveButton()->isEnabled());
  s->saveButton()->click();
  ASSERT_TRUE(until([&] { return sheet() == nullptr; }));
  ASSERT_EQ(posted().size(), 1u);
  const Json cells = posted()[0]["changedData"];
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0]["_id"], "demo-schedule-2024-03-05");
  // The same shift goes to all three cells. The text "00" is sent as the number 0, the place that
  // was not chosen as null, and the leader mark as false.
  for (const Json& cell : cells) {
    EXPECT_EQ(cell["organizationId"], "demo-org-1");
    EXPECT_EQ(cell["startHour"], 22);
    EXPECT_EQ(cell["startMinute"], 0);
    EXPECT_EQ(cell["endHour"], 6);
    EXPECT_EQ(cell["endMinute"], 0);
    EXPECT_EQ(cell["leader"], false);
    EXPECT_TRUE(cell["cookingPlaceId"].is_null());
    EXPECT_EQ(cell["vacation"], false);
  }
  EXPECT_FALSE(page->selectionMode());
  EXPECT_FALSE(page->areAnyCellsSelected());
  EXPECT_FALSE(page->changeButton()->isEnabled());
  for (int row : {15, 16, 17}) EXPECT_EQ(cellText(page, row, "demo-staff-waiter"), QStringLiteral("22:00-06:00")) << row;
  EXPECT_EQ(ss::scheduleDays()[16]["staffShiftsMap"]["demo-staff-waiter"]["startHour"], 22);
  EXPECT_EQ(page->loadCount(), 1) << "the grid is not reloaded";
}

TEST_F(SchedulePageTest, ARefusedSaveKeepsTheSheetAndTheGrid) {
  struct Case {
    ss::ScheduleFault fault;
    const char* shot;
  };
  // A save can fail in two ways: with an HTTP error, or with status 200 and a refusal in the
  // answer. The second case shows that the status alone must not be taken as success.
  const Case cases[] = {{{500, false, -1, 0}, "schedule_sheet_error_ru"}, {{200, true, -1, 0}, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault.status);
    SchedulePage* page = open();
    ASSERT_TRUE(loaded(page));
    filter(page, "demo-role-cashier")->click();
    settle();
    longPress(page, 15, 0);
    // A full copy of the day's entries, taken after the long press, so it includes the selection
    // mark. The comparison below then covers both the shifts and the selection.
    const Json before = *page->days()[15]->staffShiftsMap;
    ScheduleEditSheet* s = openSheet(page);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->title(), QStringLiteral("Изменение 1 смены"));
    EXPECT_FALSE(s->saveButton()->isEnabled()) << "an empty cell gives an empty form";
    if (c.shot) shoot(QStringLiteral("schedule_sheet_one_cell_ru"));
    fillNightShift(s);
    ss::setScheduleFault({c.fault.status, c.fault.refuse, -1, 300});
    s->saveButton()->click();
    settle(3);
    // While the request is under way both buttons are off, so neither a second save nor a delete
    // can start beside it.
    EXPECT_TRUE(s->saving());
    EXPECT_FALSE(s->deleteButton()->isEnabled());
    EXPECT_FALSE(s->saveButton()->isEnabled());
    if (c.shot) shoot(QStringLiteral("schedule_sheet_saving_ru"));
    ASSERT_TRUE(until([&] { return !s->saving(); }));
    // The dialog is waited for separately, because it may appear some turns after saving() has
    // become false.
    ASSERT_TRUE(until([&] { return visible("errorDialog") != nullptr; }));
    settle(10);
    EXPECT_EQ(sheet(), s) << "the sheet stays open";
    EXPECT_EQ(s->form().startHour, "22");
    EXPECT_EQ(s->form().organizationId, "demo-org-1");
    EXPECT_TRUE(s->saveButton()->isEnabled());
    const auto texts = visible("errorDialog")->findChildren<QLabel*>();
    bool told = false;
    for (QLabel* l : texts) told |= l->text() == QString::fromUtf8(ScheduleEditSheet::saveFailedText);
    EXPECT_TRUE(told);
    EXPECT_EQ(*page->days()[15]->staffShiftsMap, before) << "the grid is as it was";
    EXPECT_TRUE(page->selectionMode());
    EXPECT_TRUE(selected(page, 15, "demo-staff-cashier"));
    if (c.shot) shoot(QString::fromLatin1(c.shot));
    ss::clearScheduleFault();
  }
}

// No filter is clicked, so "only me" applies and column 0 is the manager. A clear is posted as
// ordinary changed cells: _id and staffId still say which cell is meant, and every other field is
// there with null.
TEST_F(SchedulePageTest, TheDeleteActionSendsNullsAndTheCellsShowEmpty) {
  SchedulePage* page = open();
  ASSERT_TRUE(loaded(page));
  longPress(page, 16, 0);
  tap(page, 17, 0);
  tap(page, 18, 0);
  ScheduleEditSheet* s = openSheet(page);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->title(), QStringLiteral("Изменение 3 смен"));
  EXPECT_EQ(s->deleteButton()->text(), QStringLiteral("Удалить"));
  shoot(QStringLiteral("schedule_sheet_three_ru"));
  s->deleteButton()->click();
  ASSERT_TRUE(until([&] { return sheet() == nullptr; }));
  ASSERT_EQ(posted().size(), 1u);
  const Json cells = posted()[0]["changedData"];
  ASSERT_EQ(cells.size(), 3u);
  for (const Json& cell : cells) {
    EXPECT_EQ(cell["staffId"], "demo-staff-manager");
    for (const auto& [key, value] : cell.items())
      if (key != "_id" && key != "staffId") {
        EXPECT_TRUE(value.is_null()) << key;
      }
  }
  for (int row : {16, 17, 18}) EXPECT_TRUE(cellText(page, row, "demo-staff-manager").isEmpty()) << row;
  EXPECT_FALSE(page->areAnyCellsSelected());
}

TEST_F(SchedulePageTest, TheSheetForManyCellsAndInEnglishAndDark) {
  // Set before the page is opened, so that the page is built with the dark palette from the start.
  dark();
  SchedulePage* page = open("en");
  ASSERT_TRUE(loaded(page));
  filter(page, "demo-role-cashier")->click();
  settle();
  EXPECT_EQ(filterTexts(page)[0], QStringLiteral("ONLY ME"));
  EXPECT_EQ(page->appBar()->title(), QStringLiteral("Shift schedule"));
  longPress(page, 5, 0);
  // selectCell takes the column first and then the row, the other way round from press and tap.
  // Row 5 by long press and rows 6 to 25 make 21 cells.
  for (int row = 6; row < 26; ++row) page->selectCell(0, row);
  settle();
  EXPECT_EQ(page->getSelectedData().size(), 21u);
  shoot(QStringLiteral("schedule_selection_en_dark"));
  // Cells selected under another role stay selected and go to the sheet too.
  filter(page, "demo-role-waiter")->click();
  settle();
  // selectCell toggles: the waiter's cell brings the count to 22, and the second call takes it
  // back to the 21 cells of the cashier, none of which is visible under this filter.
  page->selectCell(0, 3);
  EXPECT_EQ(page->getSelectedData().size(), 22u);
  page->selectCell(0, 3);
  ScheduleEditSheet* s = openSheet(page);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->title(), QStringLiteral("Edit 21 shifts"));
  EXPECT_EQ(s->deleteButton()->text(), QStringLiteral("DELETE"));
  shoot(QStringLiteral("schedule_sheet_many_en_dark"));
  // Leave takes the place of a shift. The times may stay empty, and the hours and the leader mark
  // are posted as null, where a normal shift sends false for a missing leader mark.
  s->setVacation(true);
  for (int i = 0; i < 4; ++i) s->timeController(i)->clear();
  EXPECT_TRUE(s->saveButton()->isEnabled()) << "leave needs nothing else";
  s->saveButton()->click();
  ASSERT_TRUE(until([&] { return sheet() == nullptr; }));
  const Json cells = posted().back()["changedData"];
  ASSERT_EQ(cells.size(), 21u);
  EXPECT_EQ(cells[0]["vacation"], true);
  EXPECT_TRUE(cells[0]["startHour"].is_null());
  EXPECT_TRUE(cells[0]["leader"].is_null());
  // The saved cells belong to the cashier, so that filter is chosen again before they are looked
  // at on the page.
  filter(page, "demo-role-cashier")->click();
  settle();
  EXPECT_EQ(cellText(page, 5, "demo-staff-cashier"), QStringLiteral("HOLIDAY"));
  shoot(QStringLiteral("schedule_leave_en_dark"));
}

// With a time field's keyboard open the sheet stands on the panel: the field and SAVE stay above it,
// the form scrolling where the window is short; the next field's panel keeps the room the last one leaves.
TEST_F(SchedulePageTest, TheSheetStandsOnTheKeyboardSoSaveCanBeTapped) {
  struct Case {
    QSize window;
    const char* shot;
  };
  const Case cases[] = {{{1920, 1080}, "schedule_sheet_keyboard_1080_ru"},
                        {{1280, 800}, "schedule_sheet_keyboard_800_ru"},
                        {{1024, 600}, "schedule_sheet_keyboard_600_ru"}};
  // The field, the button and the panel have different parents, so their rectangles are compared
  // in global coordinates.
  const auto globalRect = [](QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shot);
    SchedulePage* page = open(nullptr, c.window);
    ASSERT_TRUE(loaded(page));
    filter(page, "demo-role-waiter")->click();
    settle();
    longPress(page, 16, 0);
    ScheduleEditSheet* s = openSheet(page);
    ASSERT_TRUE(s);
    fillNightShift(s);
    // The first and the last time field stand for the ends of the row. The second pass opens its
    // panel after the first one is hidden, so the sheet has to be lifted again.
    for (int i : {0, 3}) {
      keyboard::VirtualKeyboardTextField* field = s->timeField(i);
      if (i == 3) s->timeField(0)->hideKeyboard();  // as a tap on the next field closes the last one
      field->showKeyboard();
      settle(40);  // the panel's slide, the sheet's lift and the form's scroll
      ASSERT_TRUE(field->hasPanel());
      const QRect panel = globalRect(field->overlay());
      const QRect save = globalRect(s->saveButton());
      const QRect view = globalRect(s->formScroll()->viewport());
      // SAVE has to end above the panel and start inside the window. The field must also lie
      // within the visible part of the form, since a field scrolled out of view could still be
      // above the panel.
      EXPECT_LE(save.bottom(), panel.top()) << "field " << i;
      EXPECT_GE(save.top(), globalRect(window.get()).top());
      EXPECT_LE(globalRect(field).bottom(), std::min(panel.top(), view.bottom() + 1)) << "field " << i;
      EXPECT_GE(globalRect(field).top(), view.top()) << "field " << i;
    }
    EXPECT_TRUE(s->saveButton()->isEnabled());
    shoot(QString::fromLatin1(c.shot));
    s->timeField(3)->hideKeyboard();
    settle(40);
    // Without the panel the sheet has its own height or, in a low window, nine tenths of the
    // window less half the corner radius, whichever is smaller. For 600 pixels that limit is 540
    // less the half radius.
    EXPECT_EQ(s->height(), std::min(scheduleEditSheetHeight, c.window.height() * 9 / 10 - theme::sheetRadius / 2))
        << "the room goes with the panel";
    s->saveButton()->click();
    ASSERT_TRUE(until([&] { return sheet() == nullptr; }));
  }
}

TEST_F(SchedulePageTest, AMemberWhoIsNoAdministratorOnlyLooks) {
  // Done before the page is opened, because the page decides by the signed-in member whether there
  // is a change button at all.
  signIn("demo-staff-waiter");
  SchedulePage* page = open();
  ASSERT_TRUE(loaded(page));
  EXPECT_EQ(page->changeButton(), nullptr);
  EXPECT_EQ(page->getStaffMembersFiltered().size(), 1u);
  longPress(page, 15, 0);
  tap(page, 16, 0);
  EXPECT_FALSE(page->areAnyCellsSelected());
  EXPECT_FALSE(page->selectionMode());
  // With no button to click, the method is called directly. It has to refuse by itself and not
  // rely on the button being absent.
  EXPECT_EQ(page->openEditSheet(), nullptr);
}

TEST_F(SchedulePageTest, ASupersededLoadLoadsAgainWhileThePageIsOnTop) {
  SchedulePage* page = open();
  // Waits for the count alone and not for the end of loading, since the other load has to start
  // while the page's first one is still running.
  ASSERT_TRUE(until([&] { return page->loadCount() == 1; }));
  // Another screen's list load takes the slot while the roles are asked for.
  QCoro::Task<ListLoad<AppStateModel::RoleList>> other = state->loadRoles();
  // The page's first load has lost its slot, so the page starts a second by itself and shows the
  // full month from it. The count is read again after more turns, to show that the reload does not
  // repeat.
  ASSERT_TRUE(loaded(page, 2));
  EXPECT_EQ(page->days().size(), 31u);
  EXPECT_EQ(page->todayRow(), 15);
  settle(20);
  EXPECT_EQ(page->loadCount(), 2);

  // Under another page the superseded load waits for the page to be on top again.
  auto* cover = new QWidget;
  navigator->push(cover, {.name = QStringLiteral("cover")});
  settle(5);
  // The third load is started under the cover and is superseded at once by the state's own
  // schedule load. It ends without a retry, so the count stays at 3 until pop uncovers the page
  // and the fourth load runs.
  QCoro::Task<void> reloading = page->loadSchedule();
  QCoro::Task<ListLoad<AppStateModel::ScheduleList>> again = state->loadSchedule();
  ASSERT_TRUE(until([&] { return !page->loading(); }));
  settle(20);
  EXPECT_EQ(page->loadCount(), 3);
  navigator->pop();
  ASSERT_TRUE(loaded(page, 4));
  EXPECT_EQ(page->days().size(), 31u);
}


TEST_F(SchedulePageTest, NoticesThatChangeNothingOfThePageOrTheSheetPaintNothingAndAHeldSaveStillSaves) {
  SchedulePage* page = open();
  ASSERT_TRUE(loaded(page));
  longPress(page, 15, 0);
  ScheduleEditSheet* s = openSheet(page);
  ASSERT_TRUE(s);
  fillNightShift(s);
  settle(10);
  ASSERT_TRUE(s->saveButton()->isEnabled());
  PaintCounter paints;
  // A QPointer becomes null when its widget is deleted. Checked at the end, it shows that the
  // notices did not replace a widget with a new one that happens to look the same.
  std::vector<QPointer<QWidget>> watched;
  for (QWidget* w : std::initializer_list<QWidget*>{page, page->changeButton(), s, s->saveButton(), s->deleteButton(),
                                                    s->organizationChooser(), s->cookingPlaceChooser()}) {
    paints.watch(w);
    watched.emplace_back(w);
  }
  for (QPushButton* b : page->filterButtons()) {
    paints.watch(b);
    watched.emplace_back(b);
  }
  // Paints left over from opening the sheet and filling the form would be counted against the
  // first notice. The loop waits, for at most 20 turns, until a turn passes with no paint.
  for (int turn = 0; turn < 20; ++turn) {
    paints.reset();
    settle(5);
    if (paints.total() == 0) break;
  }
  const NoticeAreas notices[] = {area::session, area::references, area::staff, area::shifts, area::catalog,
                                 NoticeAreas::all()};
  // Areas are tried one at a time and then all together. None of the data behind them has changed,
  // so a repaint here would mean that the page or the sheet redraws on the notice itself and not
  // on a difference.
  for (const NoticeAreas areas : notices) {
    paints.reset();
    state->notify(areas);
    settle(5);
    EXPECT_EQ(paints.total(), 0) << areas.bits;
  }
  for (const auto& w : watched) EXPECT_TRUE(w) << "the same widgets";

  // SAVE held while a notice comes still saves on release.
  const size_t saves = posted().size();
  // Qt reports a click when the same button gets both the press and the release. If the notice
  // between them rebuilt the button, the pointer would be null and the user's save would be lost.
  QPointer<QPushButton> save = s->saveButton();
  const QPoint at = save->rect().center();
  QMouseEvent down(QEvent::MouseButtonPress, at, save->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(save, &down);
  state->notify();
  settle(3);
  ASSERT_TRUE(save);
  QMouseEvent up(QEvent::MouseButtonRelease, at, save->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(save, &up);
  ASSERT_TRUE(until([&] { return sheet() == nullptr; }));
  // One more body than before the press, so the held button saved once and not twice.
  EXPECT_EQ(posted().size(), saves + 1);
}

}  // namespace
}  // namespace zelmora::testing
