/*
 * Turns three wheels of day, month and year into one QDate. The wheels are set quietly to the
 * starting date and then connected, so dateChanged is emitted from onTurned alone, which first
 * fits the day wheel to the length of the chosen month. The painted band belongs to the picker,
 * not to the wheels.
 */
#include "components/date_wheel_picker.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>

namespace zelmora::ui {

namespace {
constexpr int kWheelFirstYear = 1;
constexpr int kWheelLastYear = 9999;
}  // namespace

WheelColumn::WheelColumn(int count, std::function<QString(int)> text, QWidget* parent)
    : WheelRows(count, false, parent), _text(std::move(text)) {
  setObjectName(QStringLiteral("wheelColumn"));
  setMinimumWidth(60);
}

DateWheelPicker::DateWheelPicker(QDate initial, QLocale locale, QWidget* parent)
    : QWidget(parent), _date(initial.isValid() ? initial : QDate::currentDate()), _locale(std::move(locale)) {
  setObjectName(QStringLiteral("dateWheelPicker"));
  _day = new WheelColumn(_date.daysInMonth(), [](int i) { return QString::number(i + 1); }, this);
  // Reads _locale through this at each call, so setMonthLocale needs no new wheel, just a repaint.
  _month = new WheelColumn(12, [this](int i) { return _locale.standaloneMonthName(i + 1, QLocale::LongFormat); }, this);
  _year = new WheelColumn(kWheelLastYear - kWheelFirstYear + 1, [](int i) { return QString::number(kWheelFirstYear + i); }, this);
  _day->setObjectName(QStringLiteral("dayWheel"));
  _month->setObjectName(QStringLiteral("monthWheel"));
  _year->setObjectName(QStringLiteral("yearWheel"));
  _day->setCurrentIndex(_date.day() - 1);
  _month->setCurrentIndex(_date.month() - 1);
  _year->setCurrentIndex(_date.year() - kWheelFirstYear);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(_day, 2);
  row->addWidget(_month, 4);
  row->addWidget(_year, 3);
  for (WheelColumn* w : {_day, _month, _year}) connect(w, &WheelColumn::turned, this, [this] { onTurned(); });
}

void DateWheelPicker::setMonthLocale(const QLocale& locale) {
  // The same locale changes no month name, so the repaint is skipped.
  if (locale == _locale) return;
  _locale = locale;
  _month->update();
}

void DateWheelPicker::onTurned() {
  const int year = kWheelFirstYear + _year->currentIndex();
  const int month = _month->currentIndex() + 1;
  const int length = QDate(year, month, 1).daysInMonth();
  _day->setCount(length);
  // From 31 January to February of a leap year, length is 29 and the day becomes 29; it does not
  // return to 31 when the month is turned back.
  const int day = std::min(_day->currentIndex() + 1, length);
  _day->setCurrentIndex(day - 1);
  _date = QDate(year, month, day);
  Q_EMIT dateChanged(_date);
}

void DateWheelPicker::paintEvent(QPaintEvent*) {
  // The band of the chosen row, behind the three wheels.
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paintWheelBand(p, rect());
}

}  // namespace zelmora::ui
