// The assembled terminal's staff schedule in real time, signed in as the
// manager, a schedule administrator: the settings card opens the grid on
// today's row under ONLY ME; under a role a long press selects a cell and
// a tap a second; the edit sheet, filled on the on-screen keyboard, saves a
// night shift once; a save the cloud answers 500 keeps the sheet and the
// grid; the delete action clears the cells. Checked at the cloud stand-in.

#include "assembled/assembled_terminal.h"

#include "keyboard/text_controller.h"
#include "l10n/terminal_messages.h"
#include "screens/schedule/schedule_edit_sheet.h"
#include "screens/schedule/schedule_grid.h"
#include "screens/schedule/schedule_page.h"
#include "screens/settings/settings_item.h"
#include "screens/settings/settings_page.h"
#include "services/staff/schedule_rules.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QScrollArea>

namespace zelmora::testing {
namespace {

class ScheduleTerminal : public TouchTerminal {
 protected:
  Json cloud(const QByteArray& method, const QString& path, const Json& body = Json()) {
    return standInCall(_standIns->mobilePort, method, path, body);
  }
  std::vector<Json> posted() {
    const Json answer = cloud("GET", QStringLiteral("/standIn/schedulePosted"));
    std::vector<Json> out;
    if (answer.is_object() && answer["bodies"].is_array())
      for (const Json& b : answer["bodies"]) out.push_back(b);
    return out;
  }
  bool openSchedule() { return openSettingsRoute(QStringLiteral("SchedulePage"), QStringLiteral("SchedulePage")); }
  ui::SchedulePage* page() { return qobject_cast<ui::SchedulePage*>(_finger->byName(QStringLiteral("SchedulePage"))); }
  ui::ScheduleEditSheet* sheet() {
    return qobject_cast<ui::ScheduleEditSheet*>(_finger->byName(QStringLiteral("scheduleEditSheet")));
  }
  QPushButton* filter(const QString& roleId) {
    for (QPushButton* b : page()->filterButtons())
      if (b->property("roleId").toString() == roleId) return b;
    return nullptr;
  }
  QPoint cellPoint(int row, int column) {
    ui::ScheduleGridView* grid = page()->grid();
    grid->scrollTo(grid->gridModel()->index(row, column));
    pumpEvents(std::chrono::milliseconds(300));
    return grid->viewport()->mapTo(_window.get(), grid->cellRect(row, column).center());
  }
  bool cellSelected(int row, const char* staffId) {
    return staff::scheduleCellSelected(*page()->days()[std::size_t(row)], QString::fromLatin1(staffId));
  }
  QString cellText(int row, const char* staffId) {
    const auto& data = page()->grid()->gridModel()->gridData();
    return ui::scheduleCellContent(data, *page()->days()[std::size_t(row)], QString::fromLatin1(staffId)).topLine;
  }
  bool openSheet() {
    return tapNameUntil(QStringLiteral("scheduleChangeButton"), [&] { return sheet() != nullptr; }) &&
           (pumpEvents(std::chrono::milliseconds(600)), true);
  }
  // The café from the venue popup, then the four times typed on the on-screen keyboard, one field after
  // another as a finger goes; the last field's keyboard stays open when `keepKeyboard`.
  bool fillNightShift(bool keepKeyboard = false) {
    if (!tapName(QStringLiteral("scheduleOrganizationChooser"))) return false;
    if (!waitForName(QStringLiteral("actionSheet"))) return false;
    if (!tapText(QStringLiteral("Демо-кафе"))) return false;
    if (!waitFor([&] { return sheet() && sheet()->form().organizationId == QStringLiteral("demo-org-1"); })) return false;
    pumpEvents(std::chrono::milliseconds(500));
    const char* times[] = {"22", "00", "06", "00"};
    for (int i = 0; i < 4; ++i) {
      sheet()->timeController(i)->clear();
      if (!typeInto(QStringLiteral("scheduleTimeField%1").arg(i), QString::fromLatin1(times[i]))) return false;
    }
    if (!keepKeyboard) {
      closeKeyboard();
      waitFor([&] { return !_finger->byName(QStringLiteral("virtualKeyboard")); }, 5);
    }
    // The keyboard tells the field its last keys after its debounce.
    return waitFor([&] { return sheet() && sheet()->formValid(); }, 5);
  }
};

TEST_F(ScheduleTerminal, DISABLED_Schedule) {
  ASSERT_TRUE(signIn()) << screen();
  ASSERT_TRUE(openSchedule()) << screen();
  // The roles' filters come with their own load, after the days.
  ASSERT_TRUE(waitFor([&] { return page() && !page()->loading() && !page()->days().empty() && page()->filterButtons().size() == 4; }, 30))
      << screen();
  pumpEvents(std::chrono::milliseconds(800));
  ui::SchedulePage* p = page();
  ASSERT_NE(p, nullptr) << screen();
  ASSERT_EQ(p->days().size(), 31u);
  EXPECT_EQ(p->todayRow(), 15);
  EXPECT_TRUE(p->grid()->gridModel()->isToday(15));
  EXPECT_EQ(p->grid()->topRow(), 12);
  EXPECT_EQ(p->filterButtons()[0]->text(), tr(QStringLiteral("Только я")).last().toUpper());
  EXPECT_EQ(p->filterButtons().size(), 4u);
  EXPECT_FALSE(p->changeButton()->isEnabled());
  shot(QStringLiteral("schedule-only-me"));

  ASSERT_TRUE(tapFound([&] { return filter(QStringLiteral("demo-role-waiter")); })) << screen();
  ASSERT_TRUE(waitFor([&] { return p->selectedRole() != nullptr; })) << screen();
  pumpEvents(std::chrono::milliseconds(400));
  ASSERT_TRUE(_finger->longPressAt(cellPoint(16, 0))) << screen();
  ASSERT_TRUE(waitFor([&] { return cellSelected(16, "demo-staff-waiter"); }, 5)) << screen();
  ASSERT_TRUE(_finger->tapAt(cellPoint(17, 0))) << screen();
  ASSERT_TRUE(waitFor([&] { return cellSelected(17, "demo-staff-waiter"); }, 5)) << screen();
  shot(QStringLiteral("schedule-selection"));

  ASSERT_TRUE(openSheet()) << screen();
  EXPECT_EQ(sheet()->title(), l10n::localizeTerminalMessage(_window.get(), QStringLiteral("Изменение 2 смен")));
  ASSERT_TRUE(fillNightShift(true)) << screen();
  // SAVE is tapped with the keyboard still open: the sheet stands on it.
  ASSERT_TRUE(waitForName(QStringLiteral("virtualKeyboard"), 5)) << screen();
  pumpEvents(std::chrono::milliseconds(500));
  shot(QStringLiteral("schedule-sheet-keyboard"));
  ASSERT_TRUE(_finger->seen(_finger->byName(QStringLiteral("scheduleEditSave")))) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("scheduleEditSave"))) << screen();
  ASSERT_TRUE(waitFor([&] { return sheet() == nullptr; }, 30)) << screen();
  auto saves = posted();
  ASSERT_EQ(saves.size(), 1u);
  const Json cells = saves[0]["changedData"];
  ASSERT_EQ(cells.size(), 2u);
  for (const Json& cell : cells) {
    EXPECT_EQ(cell["staffId"], "demo-staff-waiter");
    EXPECT_EQ(cell["organizationId"], "demo-org-1");
    EXPECT_EQ(cell["startHour"], 22);
    EXPECT_EQ(cell["startMinute"], 0);
    EXPECT_EQ(cell["endHour"], 6);
    EXPECT_EQ(cell["endMinute"], 0);
  }
  EXPECT_EQ(cellText(16, "demo-staff-waiter"), QStringLiteral("22:00-06:00"));
  EXPECT_EQ(cellText(17, "demo-staff-waiter"), QStringLiteral("22:00-06:00"));
  EXPECT_FALSE(p->areAnyCellsSelected());
  shot(QStringLiteral("schedule-saved"));

  // The cloud fails the next save: the sheet stays with its values, the grid as it was.
  cloud("POST", QStringLiteral("/standIn/scheduleFault"), Json{{"status", 500}, {"times", -1}});
  ASSERT_TRUE(_finger->longPressAt(cellPoint(18, 0))) << screen();
  ASSERT_TRUE(waitFor([&] { return cellSelected(18, "demo-staff-waiter"); }, 5)) << screen();
  const QString before = cellText(18, "demo-staff-waiter");
  ASSERT_TRUE(openSheet()) << screen();
  ASSERT_TRUE(fillNightShift()) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("scheduleEditSave"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("errorDialog"), 30)) << screen();
  pumpEvents(std::chrono::milliseconds(500));
  shot(QStringLiteral("schedule-save-failed"));
  EXPECT_TRUE(byText({l10n::localizeTerminalMessage(_window.get(), QString::fromUtf8(ui::ScheduleEditSheet::saveFailedText))}))
      << screen();
  ASSERT_TRUE(tapText(QStringLiteral("ОК"))) << screen();
  ASSERT_TRUE(waitFor([&] { return !_finger->byName(QStringLiteral("errorDialog")); })) << screen();
  ASSERT_NE(sheet(), nullptr) << "the sheet stays open";
  EXPECT_EQ(sheet()->form().startHour, QStringLiteral("22"));
  EXPECT_EQ(cellText(18, "demo-staff-waiter"), before);
  EXPECT_TRUE(cellSelected(18, "demo-staff-waiter"));
  cloud("POST", QStringLiteral("/standIn/scheduleFault"), Json{{"status", 200}, {"times", 0}});

  // The delete action clears the selected cell.
  const std::size_t sent = posted().size();
  ASSERT_TRUE(tapName(QStringLiteral("scheduleEditDelete"))) << screen();
  ASSERT_TRUE(waitFor([&] { return sheet() == nullptr; }, 30)) << screen();
  saves = posted();
  ASSERT_EQ(saves.size(), sent + 1);
  const Json cleared = saves.back()["changedData"];
  ASSERT_EQ(cleared.size(), 1u);
  for (const auto& [key, value] : cleared[0].items())
    if (key != "_id" && key != "staffId") {
      EXPECT_TRUE(value.is_null()) << key;
    }
  EXPECT_TRUE(cellText(18, "demo-staff-waiter").isEmpty());
  shot(QStringLiteral("schedule-cleared"));
  pumpEvents(std::chrono::milliseconds(1500));
  EXPECT_NE(waitForName(QStringLiteral("SchedulePage"), 5), nullptr) << screen();
}

constexpr const char* kSchedule = "ScheduleTerminal.DISABLED_Schedule";

}  // namespace

TEST(AssembledTerminal, ScheduleInRussian) { runInChild(kSchedule, "ru", "ru_RU.UTF-8", "127.0.0.210"); }
TEST(AssembledTerminal, ScheduleInEnglish) { runInChild(kSchedule, "en", "C.UTF-8", "127.0.0.211"); }

}  // namespace zelmora::testing
