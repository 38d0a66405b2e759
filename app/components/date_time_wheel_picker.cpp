/*
 * Builds five wheels side by side and combines their row indexes into one local date and time. The
 * wheels hold zero-based indexes, so day and month are shifted by one and the year by the first
 * year. Each turn runs onTurned, which refits the day wheel to the month, rebuilds _at and emits
 * dateTimeChanged.
 */
#include "components/date_time_wheel_picker.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>

namespace zelmora::ui {

namespace {
constexpr int kTimeWheelFirstYear = 1;
constexpr int kTimeWheelLastYear = 9999;
// Pads with a zero: 7 becomes "07".
QString twoDigitsOfWheel(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }
}  // namespace

DateTimeWheelPicker::DateTimeWheelPicker(QDateTime initial, QLocale locale, QWidget* parent)
    : QWidget(parent), _at(initial.isValid() ? initial : QDateTime::currentDateTime()) {
  setObjectName(QStringLiteral("dateTimeWheelPicker"));
  const QDate date = _at.date();
  const QTime time = _at.time();
  _day = new WheelColumn(date.daysInMonth(), [](int i) { return QString::number(i + 1); }, this);
  _month = new WheelColumn(12, [locale](int i) { return locale.standaloneMonthName(i + 1, QLocale::ShortFormat); }, this);
  _year = new WheelColumn(kTimeWheelLastYear - kTimeWheelFirstYear + 1,
                          [](int i) { return QString::number(kTimeWheelFirstYear + i); }, this);
  _hour = new WheelColumn(24, [](int i) { return twoDigitsOfWheel(i); }, this);
  _minute = new WheelColumn(60, [](int i) { return twoDigitsOfWheel(i); }, this);
  _day->setObjectName(QStringLiteral("dayWheel"));
  _month->setObjectName(QStringLiteral("monthWheel"));
  _year->setObjectName(QStringLiteral("yearWheel"));
  _hour->setObjectName(QStringLiteral("hourWheel"));
  _minute->setObjectName(QStringLiteral("minuteWheel"));
  for (WheelColumn* w : {_day, _hour, _minute}) w->setMinimumWidth(44);
  _day->setCurrentIndex(date.day() - 1);
  _month->setCurrentIndex(date.month() - 1);
  _year->setCurrentIndex(date.year() - kTimeWheelFirstYear);
  _hour->setCurrentIndex(time.hour());
  _minute->setCurrentIndex(time.minute());
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(_day, 2);
  row->addWidget(_month, 3);
  row->addWidget(_year, 3);
  row->addWidget(_hour, 2);
  row->addWidget(_minute, 2);
  // Connected after the starting indexes are set, so building the picker reports no change.
  for (WheelColumn* w : {_day, _month, _year, _hour, _minute})
    connect(w, &WheelColumn::turned, this, [this] { onTurned(); });
}

void DateTimeWheelPicker::onTurned() {
  const int year = kTimeWheelFirstYear + _year->currentIndex();
  const int month = _month->currentIndex() + 1;
  // Day 1 exists in every month, so the length is known before the chosen day is checked against
  // it.
  const int length = QDate(year, month, 1).daysInMonth();
  _day->setCount(length);
  // With the day at 31 and the month turned to April, length is 30, so the day becomes 30 and its
  // index 29.
  const int day = std::min(_day->currentIndex() + 1, length);
  _day->setCurrentIndex(day - 1);
  // Seconds become zero here; until the first turn _at keeps those of the initial value.
  _at = QDateTime(QDate(year, month, day), QTime(_hour->currentIndex(), _minute->currentIndex()));
  Q_EMIT dateTimeChanged(_at);
}

void DateTimeWheelPicker::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A parent paints before its children, so the band lies behind the wheels.
  paintWheelBand(p, rect());
}

}  // namespace zelmora::ui
