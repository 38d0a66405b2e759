// The date-range bar on a page: real taps on its buttons and on the date
// sheet, on the fake clock, in a zone with daylight saving.

#include "components/date_wheel_picker.h"
#include "components/menu_top.h"
#include "components/simple_glass.h"
#include "l10n/localization.h"
#include "support/notice_areas.h"
#include "support/screenshot.h"
#include "tests/components/bars_fixture.h"

#include <QPushButton>
#include <QPointer>

namespace zelmora::ui::testing {
namespace {

using zelmora::testing::saveScreenshot;

// Puts a MenuTop on a page over the fixture's state and taps its pills. A test sets up
// organizations, range and clock, calls build(), and then reads three things after a tap: the
// period in the state, the pills' texts and the number of onChanged calls. The helpers read
// through bar, so build() has to come first.
class MenuTopTest : public BarsFixture {
 protected:
  MenuTop* build(QSize size = {1024, 768}) {
    bar = new MenuTop(*state, {.onChanged = [this] { ++changes; }});
    showPage(size, bar, nullptr);
    return bar;
  }
  // Texts in row order, so one comparison checks count, order and wording: three pills normally,
  // four once the range is 2.
  QStringList labels() const {
    QStringList out;
    for (GlassPill* b : bar->buttons()) out.push_back(b->shownText());
    return out;
  }
  // Index 2 is the "earlier" pill, or the start bound once the range is 2; index 3 exists only
  // then. at() throws on an index past the row instead of reading beyond it.
  GlassPill* button(int i) const { return bar->buttons().at(std::size_t(i)); }
  // Compares both bounds to the millisecond. The end is inclusive, the last millisecond of its
  // day, so a one-day period runs from 00:00 to 23:59:59.999 of the same date.
  void expectPeriod(const DateTime& begin, const DateTime& end) {
    EXPECT_EQ(state->getTopMenuSelectedDateTimeBegin(), begin) << state->getTopMenuSelectedDateTimeBegin().toText().toStdString();
    EXPECT_EQ(state->getTopMenuSelectedDateTimeEnd(), end) << state->getTopMenuSelectedDateTimeEnd().toText().toStdString();
  }

  MenuTop* bar = nullptr;
  // Counts onChanged calls. gtest builds a new fixture for each test, so it starts from 0 every
  // time.
  int changes = 0;
};

TEST_F(MenuTopTest, YesterdayAndEarlierAreWholeCalendarDays) {
  setOrganizations({QStringLiteral("Кафе")});
  build();
  EXPECT_EQ(labels(), (QStringList{"СЕГОДНЯ", "ВЧЕРА", "РАНЬШЕ"}));
  EXPECT_TRUE(button(0)->glass()->isSelected());
  saveScreenshot(window.get(), QStringLiteral("menu_top_kind0"));

  tap(button(1));  // "ВЧЕРА" on 10.03.24 at 00:30
  EXPECT_EQ(state->getSelectedTimeRange(), 1);
  expectPeriod(DateTime::local(2024, 3, 9), DateTime::local(2024, 3, 9, 23, 59, 59, 999));
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(button(1)->glass()->isSelected());

  tap(button(2));  // "РАНЬШЕ"
  EXPECT_EQ(state->getSelectedTimeRange(), 2);
  // "Earlier" starts as the day before yesterday: with today at 10 March it is 8 March, one whole
  // day.
  expectPeriod(DateTime::local(2024, 3, 8), DateTime::local(2024, 3, 8, 23, 59, 59, 999));
  EXPECT_EQ(changes, 2);
  // Choosing this mode splits the third pill into a start and an end pill, and both count as
  // selected.
  EXPECT_EQ(labels(), (QStringList{"СЕГОДНЯ", "ВЧЕРА", "С 08.03.24", "ДО 08.03.24"}));
  EXPECT_TRUE(button(2)->glass()->isSelected());
  EXPECT_TRUE(button(3)->glass()->isSelected());
  EXPECT_GE(button(3)->width(), 102);
  saveScreenshot(window.get(), QStringLiteral("menu_top_kind2"));

  // The day after the clocks moved forward: yesterday is the 23-hour day, whole.
  at(DateTime::local(2024, 3, 11, 0, 30));
  // Yesterday has to be found by calendar date. Going 24 hours back from 00:30 on the 11th crosses
  // the 23-hour day and lands at 23:30 on the 9th, one date too early.
  tap(button(1));
  expectPeriod(DateTime::local(2024, 3, 10), DateTime::local(2024, 3, 10, 23, 59, 59, 999));
  EXPECT_EQ(state->getTopMenuSelectedDateTimeBegin().toLocal().hour(), 0);
  // The tap on "yesterday" just before matters: it put the range back to 1, so this pill is
  // "earlier" again. With range 2 still selected the tap would open the date sheet instead.
  tap(button(2));
  expectPeriod(DateTime::local(2024, 3, 9), DateTime::local(2024, 3, 9, 23, 59, 59, 999));
}

TEST_F(MenuTopTest, AChosenModeRunsAgainAndTheBarIsInertWhileLoading) {
  setOrganizations({QStringLiteral("Кафе")});
  // Ten minutes before midnight, so that the next clock move of 15 minutes changes the date under
  // a mode that stays selected.
  at(DateTime::local(2024, 3, 9, 23, 50));
  build();
  tap(button(0));
  expectPeriod(DateTime::local(2024, 3, 9), DateTime::local(2024, 3, 9, 23, 59, 59, 999));
  at(DateTime::local(2024, 3, 10, 0, 5));
  tap(button(0));  // already selected: computed again after midnight
  expectPeriod(DateTime::local(2024, 3, 10), DateTime::local(2024, 3, 10, 23, 59, 59, 999));
  // A tap on the mode already selected still calls onChanged, so both taps count.
  EXPECT_EQ(changes, 2);

  bar->setLoading(true);
  settle();
  for (int i = 0; i < 3; ++i) tap(button(i));
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(state->getSelectedTimeRange(), 0);
  // Still one route, the page itself: no date sheet was opened by the ignored taps either.
  EXPECT_EQ(nav->routes().size(), 1u);
}

TEST_F(MenuTopTest, NoOrganizationsNoButtons) {
  build();
  // Range 2 would give four pills if there were an organization; without one the bar stays empty
  // and takes no height.
  state->setSelectedTimeRange(2);
  settle();
  EXPECT_TRUE(bar->buttons().empty());
  EXPECT_EQ(bar->height(), 0);
}

TEST_F(MenuTopTest, ButtonsShareANarrowRowAndTheArrowMarksTheSelectedOne) {
  setOrganizations({QStringLiteral("Кафе")});
  state->setSelectedTimeRange(2);
  // The page leaves 14 px on either side of the row. Three gaps of 6 px leave 422 px for four
  // pills, 105.5 each, hence the tolerance of one pixel in the widths and gaps below.
  build({440 + 28, 700});  // a row of 440 px: below 4 × 112
  ASSERT_EQ(bar->buttons().size(), 4u);
  const int w = button(0)->width();
  for (int i = 1; i < 4; ++i) {
    EXPECT_NEAR(button(i)->width(), w, 1);
    EXPECT_NEAR(button(i)->x() - (button(i - 1)->x() + button(i - 1)->width()), 6, 1);
  }
  EXPECT_EQ(button(0)->x(), 14);
  EXPECT_EQ(button(3)->x() + button(3)->width(), 14 + 440);

  // Exactly 4 × 112 px: from here the pills have their natural width, and the last one still ends
  // at the right edge of the row.
  window->resize(448 + 28, 700);
  settle();
  EXPECT_EQ(button(0)->width(), button(0)->sizeHint().width());
  EXPECT_EQ(button(3)->x() + button(3)->width(), 14 + 448);

  EXPECT_EQ(button(2)->arrowView(), nullptr);
  bar->setShowScrollToTop(true);
  settle();
  EXPECT_EQ(button(0)->arrowView(), nullptr);
  // With range 2 the start and end pills are both selected, so both carry the arrow. The fatal
  // check also guards the pointer used just below.
  ASSERT_NE(button(2)->arrowView(), nullptr);
  ASSERT_NE(button(3)->arrowView(), nullptr);
  EXPECT_EQ(button(3)->arrowView()->accessibleName(), QStringLiteral("Наверх списка"));
  const int before = changes;
  tap(button(0));  // the arrow is a hint: the taps do what they always do
  EXPECT_EQ(state->getSelectedTimeRange(), 0);
  EXPECT_EQ(changes, before + 1);
}

TEST_F(MenuTopTest, TheDateSheetPicksADayAndTheOtherBoundFollows) {
  setOrganizations({QStringLiteral("Кафе")});
  state->setSelectedTimeRange(2);
  // A period of several days, so that the start and end pills show different dates and each
  // sheet's initial day tells which bound it edits.
  state->setTopMenuSelectedDateTimeBegin(DateTime::local(2024, 3, 1));
  state->setTopMenuSelectedDateTimeEnd(DateTime::local(2024, 3, 8, 23, 59, 59, 999));
  build({400, 800});
  EXPECT_EQ(labels(), (QStringList{"СЕГОДНЯ", "ВЧЕРА", "С 01.03.24", "ДО 08.03.24"}));

  // The start sheet: turn the day wheel to the 15th; the end follows.
  tap(button(2));
  ASSERT_NE(bar->dateSheetRoute(), nullptr);
  auto* sheet = nav->top()->content()->findChild<MenuTopDateSheet*>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->wheel()->date(), QDate(2024, 3, 1));
  EXPECT_EQ(sheet->wheel()->width(), 300);  // phone portrait
  EXPECT_EQ(sheet->height(), 370);
  saveScreenshot(window.get(), QStringLiteral("menu_top_date_sheet"));
  // 14 steps from the 1st give the 15th, which is past the old end of 8 March. The end moves to
  // the 15th too, so the period never runs backwards.
  sheet->wheel()->dayWheel()->turn(14);
  tap(sheet->findChild<QPushButton*>(QStringLiteral("dateSheetOk")));
  EXPECT_EQ(bar->dateSheetRoute(), nullptr);
  expectPeriod(DateTime::local(2024, 3, 15), DateTime::local(2024, 3, 15, 23, 59, 59, 999));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(state->getSelectedTimeRange(), 2);
  EXPECT_EQ(labels(), (QStringList{"СЕГОДНЯ", "ВЧЕРА", "С 15.03.24", "ДО 15.03.24"}));

  // The end sheet, turned back to February: the start follows.
  tap(button(3));
  // Looked up again on the route now on top; the earlier pointer belongs to the sheet that was
  // closed with OK.
  sheet = nav->top()->content()->findChild<MenuTopDateSheet*>();
  ASSERT_NE(sheet, nullptr);
  // The sheet opens on 15 March. One month back gives 15 February, and five days on gives the
  // 20th, which is before the start of 15 March, so this time the start is pulled back.
  sheet->wheel()->monthWheel()->turn(-1);
  sheet->wheel()->dayWheel()->turn(5);  // the 20th
  EXPECT_EQ(sheet->wheel()->date(), QDate(2024, 2, 20));
  tap(sheet->findChild<QPushButton*>(QStringLiteral("dateSheetOk")));
  expectPeriod(DateTime::local(2024, 2, 20), DateTime::local(2024, 2, 20, 23, 59, 59, 999));
  EXPECT_EQ(changes, 2);

  // A dismissed sheet changes nothing and calls nothing.
  tap(button(3));
  sheet = nav->top()->content()->findChild<MenuTopDateSheet*>();
  ASSERT_NE(sheet, nullptr);
  sheet->wheel()->yearWheel()->turn(3);
  // Popping the route closes the sheet without its OK button, so the year turned on the wheel is
  // dropped.
  nav->popRoute(nav->top());
  settle();
  expectPeriod(DateTime::local(2024, 2, 20), DateTime::local(2024, 2, 20, 23, 59, 59, 999));
  EXPECT_EQ(changes, 2);

  // An untouched wheel returns the initial day.
  tap(button(2));
  sheet = nav->top()->content()->findChild<MenuTopDateSheet*>();
  ASSERT_NE(sheet, nullptr);
  tap(sheet->findChild<QPushButton*>(QStringLiteral("dateSheetOk")));
  expectPeriod(DateTime::local(2024, 2, 20), DateTime::local(2024, 2, 20, 23, 59, 59, 999));
  // OK counts as a choice even when the day is the same: the period stays, but onChanged is
  // called.
  EXPECT_EQ(changes, 3);
}

TEST_F(MenuTopTest, TheWheelKeepsTheDayWithinTheMonth) {
  DateWheelPicker wheel(QDate(2024, 1, 31), QLocale(QLocale::Russian));
  QList<QDate> seen;
  QObject::connect(&wheel, &DateWheelPicker::dateChanged, [&](QDate d) { seen.push_back(d); });
  // 31 January plus a month has no such day, so it becomes 29 February in leap year 2024. A year
  // later that day is gone too, and the date becomes 28 February 2025.
  wheel.monthWheel()->turn(1);
  EXPECT_EQ(wheel.date(), QDate(2024, 2, 29));
  wheel.yearWheel()->turn(1);
  EXPECT_EQ(wheel.date(), QDate(2025, 2, 28));
  // One signal per turn, although a turn here changes both the month or year and the day.
  EXPECT_EQ(seen.size(), 2);
  EXPECT_EQ(wheel.dayWheel()->count(), 28);
}

// The bar hears the period and the organizations only; a notice of either that changes no pill
// keeps the pills (a finger may be on one).
TEST_F(MenuTopTest, TheBarHearsOnlyThePeriodAndTheOrganizations) {
  setOrganizations({QStringLiteral("Cafe")});
  build();
  ASSERT_EQ(bar->buttons().size(), 3u);
  const std::vector<GlassPill*> pills = bar->buttons();
  // A QPointer turns null when its pill is deleted. Comparing raw addresses alone could miss a
  // rebuilt pill that happened to get the old address.
  std::vector<QPointer<GlassPill>> alive(pills.begin(), pills.end());
  EXPECT_EQ(zelmora::testing::areasHeard(*state, bar), (QStringList{"session", "references"}));
  settle();
  EXPECT_EQ(bar->buttons(), pills);
  for (const auto& pill : alive) EXPECT_TRUE(pill && pill->isVisible());
}

TEST_F(MenuTopTest, LabelsAreShownInTheInterfaceLanguage) {
  setOrganizations({QStringLiteral("Cafe")});
  state->setSelectedTimeRange(2);
  state->setTopMenuSelectedDateTimeBegin(DateTime::local(2024, 3, 1));
  state->setTopMenuSelectedDateTimeEnd(DateTime::local(2024, 3, 8, 23, 59, 59, 999));
  build();
  // The locale arrives after the bar was built in Russian, so the labels must follow a change and
  // not just the language at construction. The dates read the same in both languages.
  auto* scope = new l10n::LocalizationScope(window.get());
  scope->setLocale(l10n::Locale(QStringLiteral("en"), QStringLiteral("GB")));
  state->notify();
  settle();
  EXPECT_EQ(labels(), (QStringList{"TODAY", "YESTERDAY", "FROM 01.03.24", "UNTIL 08.03.24"}));
}

}  // namespace
}  // namespace zelmora::ui::testing
