// The bars' rules without widgets: periods of whole days across a clock
// change, the bound that follows a picked day, labels, the organization cycle
// and the lift above the keyboard.

#include "components/list_bar_rules.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <ctime>

namespace zelmora::ui {
namespace {

// Feeds tables of inputs to the free functions behind the bars and compares their results, without
// making a widget. The fixture pins the process time zone to New York for each test and puts the
// old one back afterwards, because periods and date texts are worked out in local time. Period
// results go through expectWholeDay, which checks both bounds as instants and then again as local
// clock fields.
class ListBarRules : public ::testing::Test {
 protected:
  void SetUp() override {
    _savedTz = qgetenv("TZ");
    // Changing the variable is not enough by itself: the C library keeps the zone it has read
    // until tzset() runs, so the two calls go together here and in TearDown.
    qputenv("TZ", "America/New_York");
    ::tzset();
  }
  void TearDown() override {
    // Null means the variable was not set at all. It is then removed again, since writing back an
    // empty TZ would leave the process with a setting it did not have before.
    if (_savedTz.isNull()) {
      qunsetenv("TZ");
    } else {
      qputenv("TZ", _savedTz);
    }
    ::tzset();
  }
  static void expectWholeDay(const ListPeriod& p, int y, int m, int d) {
    EXPECT_EQ(p.begin, DateTime::local(y, m, d)) << p.begin.toText().toStdString();
    EXPECT_EQ(p.end, DateTime::local(y, m, d, 23, 59, 59, 999)) << p.end.toText().toStdString();
    // Read back as local fields, a bound that slipped by an hour over a clock change shows up as
    // hour 1 or 22 instead of 0 or 23.
    const DateTime b = p.begin.toLocal();
    const DateTime e = p.end.toLocal();
    EXPECT_EQ(b.hour(), 0);
    EXPECT_EQ(b.minute(), 0);
    EXPECT_EQ(e.day(), d);
    EXPECT_EQ(e.hour(), 23);
    EXPECT_EQ(e.millisecond(), 999);
  }

 private:
  QByteArray _savedTz;
};

TEST_F(ListBarRules, ModePeriodsAreCalendarDaysAlsoAroundAClockChange) {
  struct Case {
    DateTime now;
    int kind;
    int y, m, d;
  };
  // Kinds 0, 1 and 2 stand for the day of now, the day before and two days before. At 00:30 on 11
  // March, going back 24 hours would give 23:30 on 9 March, because 10 March had only 23 hours;
  // the expected day is still the 10th.
  const Case cases[] = {
      {DateTime::local(2024, 3, 10, 0, 30), 0, 2024, 3, 10},
      {DateTime::local(2024, 3, 10, 0, 30), 1, 2024, 3, 9},
      {DateTime::local(2024, 3, 10, 0, 30), 2, 2024, 3, 8},
      // The day after the clocks moved forward: 10.03 had 23 hours.
      {DateTime::local(2024, 3, 11, 0, 30), 1, 2024, 3, 10},
      {DateTime::local(2024, 3, 11, 0, 30), 2, 2024, 3, 9},
      {DateTime::local(2024, 3, 12, 12, 0), 2, 2024, 3, 10},
      // The day after the clocks moved back: 03.11 had 25 hours.
      {DateTime::local(2024, 11, 4, 0, 10), 1, 2024, 11, 3},
      {DateTime::local(2024, 11, 5, 23, 59), 2, 2024, 11, 3},
      // Across a month and a year.
      {DateTime::local(2024, 1, 1, 8, 0), 2, 2023, 12, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now.toText().toStdString() + " kind " + std::to_string(c.kind));
    expectWholeDay(periodForTimeRange(c.kind, c.now), c.y, c.m, c.d);
  }
  // The 23-hour day lasts 23 hours, not 24: the bounds were not found by subtracting seconds.
  const ListPeriod shortDay = periodForTimeRange(1, DateTime::local(2024, 3, 11, 0, 30));
  // The end is the last millisecond of the day, hence the minus one: 82,800,000 ms less 1 is
  // 82,799,999 ms, and the factor 1000 turns that into microseconds.
  EXPECT_EQ(shortDay.end.differenceUs(shortDay.begin), (23LL * 3600 * 1000 - 1) * 1000);
}

TEST_F(ListBarRules, ThePickedDaySetsItsBoundAndTheOtherFollows) {
  // The starting range runs from 1 to 8 March. A day picked past the opposite bound pulls that
  // bound along, so 15 March as a start gives 15 to 15 March, while 5 March as an end leaves the
  // start on the 1st.
  const ListPeriod range{DateTime::local(2024, 3, 1), DateTime::local(2024, 3, 8, 23, 59, 59, 999)};
  struct Case {
    QDate picked;
    bool end;
    QDate begin, finish;
  };
  const Case cases[] = {
      {QDate(2024, 3, 15), false, QDate(2024, 3, 15), QDate(2024, 3, 15)},  // the end follows
      {QDate(2024, 2, 20), true, QDate(2024, 2, 20), QDate(2024, 2, 20)},   // the start follows
      {QDate(2024, 3, 5), true, QDate(2024, 3, 1), QDate(2024, 3, 5)},
      {QDate(2024, 3, 8), false, QDate(2024, 3, 8), QDate(2024, 3, 8)},     // the end's own day stays
      {QDate(2024, 3, 1), true, QDate(2024, 3, 1), QDate(2024, 3, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picked.toString(Qt::ISODate).toStdString() + (c.end ? " end" : " start"));
    const ListPeriod p = applyPickedDay(range, c.picked, c.end);
    // The start is compared with the beginning of its day and the end with the last millisecond of
    // its day, so a picked day has to be widened to whole days on both sides.
    EXPECT_EQ(p.begin, wholeLocalDay(c.begin).begin);
    EXPECT_EQ(p.end, wholeLocalDay(c.finish).end);
  }
}

TEST_F(ListBarRules, FirstLettersAndToggleLabels) {
  // Each word gives its first character unless that is a lower-case letter. Digits and quotation
  // marks have no case and stay, and a run of spaces, tabs or line breaks counts as one gap. A
  // name in lower case only therefore gives an empty text.
  const std::pair<QString, QString> initials[] = {
      {QStringLiteral("Кафе на Набережной"), QStringLiteral("КН")},
      {QStringLiteral("Зал 2"), QStringLiteral("З2")},
      {QStringLiteral("летняя веранда"), QString()},
      {QString(), QString()},
      {QStringLiteral("  Бар \t\n «Мята»  "), QStringLiteral("Б«")},
      {QStringLiteral("Залы"), QStringLiteral("З")},
      {QStringLiteral("İstanbul ırmak"), QStringLiteral("İ")},
  };
  for (const auto& [text, expected] : initials) EXPECT_EQ(getFirstLetters(text), expected) << text.toStdString();

  struct Case {
    QString text;
    bool fullText;
    QString shown;
  };
  // With fullText the whole text is put in upper case. Without it the text shrinks to its
  // initials, except for a few fixed labels that are kept whole.
  const Case labels[] = {
      {QStringLiteral("Cмены"), false, QStringLiteral("CМЕНЫ")},  // the Latin C stays Latin
      {QStringLiteral("Смены"), false, QStringLiteral("С")},      // a Cyrillic С is not the finances label
      {QStringLiteral("Транз-ии"), false, QStringLiteral("ТРАНЗ-ИИ")},
      {QStringLiteral("Откр."), false, QStringLiteral("ОТКР.")},
      {QStringLiteral("Все"), false, QStringLiteral("ВСЕ")},
      {QStringLiteral("Sessions"), true, QStringLiteral("SESSIONS")},
      {QStringLiteral("Кафе на Набережной"), false, QStringLiteral("КН")},
      {QStringLiteral("Кафе на Набережной"), true, QStringLiteral("КАФЕ НА НАБЕРЕЖНОЙ")},
  };
  for (const Case& c : labels) EXPECT_EQ(bottomBarToggleLabel(c.text, c.fullText), c.shown) << c.text.toStdString();
  // Guards the expected text itself: the Latin C (0x43) and the Cyrillic С look the same, so a
  // retyped literal could change the case above unnoticed.
  EXPECT_EQ(QStringLiteral("CМЕНЫ").at(0).unicode(), 0x43);
}

TEST_F(ListBarRules, OrganizationCycleWithAndWithoutAllOrganizations) {
  std::optional<int> k;
  QList<std::optional<int>> without;
  // Each result is the next input. With no index at the start and no choice for all organizations,
  // the first step goes to 1, as if 0 had been selected.
  for (int i = 0; i < 4; ++i) without.push_back(k = nextOrganizationIndex(k, 3, false));
  EXPECT_EQ(without, (QList<std::optional<int>>{1, 2, 0, 1}));
  k.reset();
  QList<std::optional<int>> with;
  for (int i = 0; i < 5; ++i) with.push_back(k = nextOrganizationIndex(k, 3, true));
  // Here an empty index is a stop of its own, standing for all organizations: it leads to 0, and
  // the last index, 2, leads back to it.
  EXPECT_EQ(with, (QList<std::optional<int>>{0, 1, 2, std::nullopt, 0}));
  EXPECT_EQ(nextOrganizationIndex(0, 1, false), 0);
  EXPECT_EQ(nextOrganizationIndex(0, 1, true), std::nullopt);
}

TEST_F(ListBarRules, KeyboardLiftAndRowRule) {
  // The lift is the keyboard's 280 px plus a gap of 15. In the next case the keyboard's top edge
  // is at 800 - 280 = 520, below 400, so nothing has to move.
  EXPECT_EQ(phoneKeyboardLift(800, 800, 280), 295);
  EXPECT_EQ(phoneKeyboardLift(400, 800, 280), 0);  // already above the keyboard
  // On a tablet the lift depends on the height alone: 35 % of it, or 43 % when the flag is set.
  EXPECT_EQ(tabletKeyboardLift(1000, false), 350);
  EXPECT_EQ(tabletKeyboardLift(1000, true), 430);
  EXPECT_TRUE(menuTopButtonsShareRow(440, 4));
  EXPECT_FALSE(menuTopButtonsShareRow(448, 4));
  // The date is the local one: in UTC this moment already belongs to 6 March.
  EXPECT_EQ(shortDateText(DateTime::local(2024, 3, 5, 23, 59, 59, 999)), QStringLiteral("05.03.24"));
}

}  // namespace
}  // namespace zelmora::ui
