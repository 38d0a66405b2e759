#pragma once
// The rules of the list pages' bars that do not depend on widgets: the period
// of the date-range bar, the bottom bar's labels, the organization cycle and
// the lift above the on-screen keyboard.

#include "utils/date_time.h"

#include <QDate>
#include <QString>

#include <optional>

namespace zelmora::ui {

// A period of whole local days: from 00:00:00.000 of the first to 23:59:59.999 of the last.
struct ListPeriod {
  DateTime begin;
  DateTime end;
};

// The local day `date` from its first to its last millisecond.
ListPeriod wholeLocalDay(QDate date);
// The local calendar date of an instant.
QDate localDateOf(const DateTime& instant);

// The period of a mode button: 0 today, 1 yesterday, 2 the day before yesterday (the start of a
// custom range). Calendar days of `now`'s local date, so a day with a clock change stays whole.
ListPeriod periodForTimeRange(int kind, const DateTime& now);

// A day picked on the date sheet applied to the stored bounds: the picked bound becomes that
// day's edge, and the other bound follows to the same day when it would lie on the wrong side.
ListPeriod applyPickedDay(const ListPeriod& current, QDate picked, bool endPeriod);

// The date-range bar's buttons share the row equally (with 6 px gaps) below this width.
bool menuTopButtonsShareRow(double rowWidth, int buttonCount);

// Initials of a text: the first character of every word that equals its own upper-case form
// ("Кафе на Набережной" gives "КН", "Зал 2" "З2", "летняя веранда" nothing).
QString getFirstLetters(const QString& text);
// What a bottom-bar toggle shows: the text upper-cased when `fullText` is set or the text is one
// of "Все", "Cмены" (Latin C), "Транз-ии", "Откр."; otherwise its initials.
QString bottomBarToggleLabel(const QString& text, bool fullText);

// The organization toggle's next index among `count` organizations; with `allowAll` the cycle
// passes through none (all organizations).
std::optional<int> nextOrganizationIndex(std::optional<int> current, int count, bool allowAll);

// How far a bar whose outer box ends at `barBottom` (overlay coordinates) must lift to end 15 px
// above a keyboard `keyboardHeight` high at the bottom of an overlay `overlayHeight` high.
double phoneKeyboardLift(double barBottom, double overlayHeight, double keyboardHeight);
// The tablet lift while the keyboard is open.
double tabletKeyboardLift(double screenHeight, bool raiseAboveKeyboard);

// "dd.MM.yy".
QString shortDateText(const DateTime& instant);

}  // namespace zelmora::ui
