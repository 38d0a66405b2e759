/*
 * Pure functions behind the list bars: they keep no state beyond a constant label list and take
 * the current time as an argument. The period functions all go through the whole-day helper, so
 * the bounds they set fall on the first or last millisecond of a local day.
 */
#include "components/list_bar_rules.h"

#include <QStringList>

#include <algorithm>

namespace zelmora::ui {

ListPeriod wholeLocalDay(QDate date) {
  return {DateTime::local(date.year(), date.month(), date.day()),
          DateTime::local(date.year(), date.month(), date.day(), 23, 59, 59, 999)};
}

QDate localDateOf(const DateTime& instant) {
  const DateTime local = instant.toLocal();
  return QDate(local.year(), local.month(), local.day());
}

ListPeriod periodForTimeRange(int kind, const DateTime& now) {
  // Any kind other than 1 or 2 counts as today.
  const int daysBack = kind == 1 ? 1 : kind == 2 ? 2 : 0;
  return wholeLocalDay(localDateOf(now).addDays(-daysBack));
}

ListPeriod applyPickedDay(const ListPeriod& current, QDate picked, bool endPeriod) {
  const ListPeriod day = wholeLocalDay(picked);
  ListPeriod out = current;
  if (endPeriod) {
    out.end = day.end;
    // With 10 to 12 March stored and 8 March picked as the end, the begin would lie after it, so
    // it moves to 8 March 00:00.
    if (out.begin > day.end) out.begin = day.begin;
  } else {
    out.begin = day.begin;
    if (out.end < day.begin) out.end = day.end;
  }
  return out;
}

// Three buttons need 336: a row of 335 is shared, one of 336 is not.
bool menuTopButtonsShareRow(double rowWidth, int buttonCount) { return rowWidth < buttonCount * 112.0; }

QString getFirstLetters(const QString& text) {
  if (text.isEmpty()) return {};
  QString out;
  // simplified() trims and turns every run of white space into one blank.
  for (const QString& word : text.simplified().split(u' ', Qt::SkipEmptyParts)) {
    // A letter outside the basic plane counts as one character, as it is shown.
    const char32_t first = word.at(0).isHighSurrogate() && word.size() > 1
                               ? QChar::surrogateToUcs4(word.at(0), word.at(1))
                               : char32_t(word.at(0).unicode());
    // Digits and signs have no case and equal their upper-case form, so they are kept too.
    if (QChar::toUpper(first) == first) out += QString::fromUcs4(&first, 1);
  }
  return out;
}

QString bottomBarToggleLabel(const QString& text, bool fullText) {
  static const QStringList alwaysWhole = {QStringLiteral("Все"), QStringLiteral("Cмены"),
                                          QStringLiteral("Транз-ии"), QStringLiteral("Откр.")};
  // The match is exact and made before upper-casing: "Откр." shows as "ОТКР.".
  if (fullText || alwaysWhole.contains(text)) return text.toUpper();
  return getFirstLetters(text);
}

std::optional<int> nextOrganizationIndex(std::optional<int> current, int count, bool allowAll) {
  if (allowAll) {
    // With three organizations the cycle runs none, 0, 1, 2, none.
    if (!current) return 0;
    if (*current < count - 1) return *current + 1;
    return std::nullopt;
  }
  // Without the "all" step, no choice counts as index 0, so the next one is 1; with one
  // organization or none the result stays 0.
  const int k = current.value_or(0);
  if (k < count - 1) return k + 1;
  return 0;
}

double phoneKeyboardLift(double barBottom, double overlayHeight, double keyboardHeight) {
  // A bar ending at 780 in an overlay of 800 with a keyboard of 300 lifts by 780 - 500 + 15 = 295.
  // A bar already high enough gives a negative number, cut to 0.
  return std::max(0.0, barBottom - (overlayHeight - keyboardHeight) + 15);
}

double tabletKeyboardLift(double screenHeight, bool raiseAboveKeyboard) {
  return screenHeight * 0.35 + (raiseAboveKeyboard ? 80 : 0);
}

QString shortDateText(const DateTime& instant) {
  const DateTime local = instant.toLocal();
  // The double remainder keeps the two-digit year from going negative: 2025 gives 25, -1 gives 99.
  return QStringLiteral("%1.%2.%3")
      .arg(local.day(), 2, 10, QChar(u'0'))
      .arg(local.month(), 2, 10, QChar(u'0'))
      .arg(((local.year() % 100) + 100) % 100, 2, 10, QChar(u'0'));
}

}  // namespace zelmora::ui
