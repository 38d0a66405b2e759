#pragma once
// The reservation editor's date-time sheet: its title, a 24-hour wheel of
// date, hour and minute that starts at the given wall-clock value, and "OK",
// which closes the sheet with the value on the wheels.

#include "utils/date_time.h"
#include "utils/task_fwd.h"

#include <QWidget>

#include <optional>

namespace zelmora::ui {

class DateWheelPicker;
class Navigator;
class WrappingWheelPicker;

class ReservationDateTimeSheet final : public QWidget {
  Q_OBJECT

 public:
  ReservationDateTimeSheet(const QString& deviceMode, bool isEnd, const DateTime& initial, QWidget* parent = nullptr);

  // The wall-clock value on the wheels (a UTC value whose fields are that clock).
  DateTime value() const;
  DateWheelPicker* dateWheel() const { return _date; }
  WrappingWheelPicker* hourWheel() const { return _hour; }
  WrappingWheelPicker* minuteWheel() const { return _minute; }
  QWidget* okButton() const { return _ok; }

  // Opens the sheet; the picked value, or none when it was dismissed.
  static QCoro::Task<std::optional<DateTime>> pick(QWidget* context, bool isEnd, DateTime initial);

 private:
  DateWheelPicker* _date;
  WrappingWheelPicker* _hour;
  WrappingWheelPicker* _minute;
  QWidget* _ok;
};

}  // namespace zelmora::ui
