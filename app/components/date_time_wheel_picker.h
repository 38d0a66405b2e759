#pragma once
// A date-and-time wheel picker in 24-hour form: day, month, year, hour and
// minute turn on wheels of their own. A day beyond the new month's length
// moves to its last day. No lower or upper limits beyond the years 1 to 9999.
// Values are local wall-clock times.

#include "components/date_wheel_picker.h"

#include <QDateTime>
#include <QLocale>
#include <QWidget>

namespace zelmora::ui {

class DateTimeWheelPicker final : public QWidget {
  Q_OBJECT

 public:
  DateTimeWheelPicker(QDateTime initial, QLocale locale, QWidget* parent = nullptr);
  QDateTime dateTime() const { return _at; }
  WheelColumn* dayWheel() const { return _day; }
  WheelColumn* monthWheel() const { return _month; }
  WheelColumn* yearWheel() const { return _year; }
  WheelColumn* hourWheel() const { return _hour; }
  WheelColumn* minuteWheel() const { return _minute; }

 Q_SIGNALS:
  // Every turn of a wheel.
  void dateTimeChanged(QDateTime at);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void onTurned();
  QDateTime _at;
  WheelColumn* _day;
  WheelColumn* _month;
  WheelColumn* _year;
  WheelColumn* _hour;
  WheelColumn* _minute;
};

}  // namespace zelmora::ui
