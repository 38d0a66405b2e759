#pragma once
// The frame the date sheets share (the period bar's day, the reservation
// editor's date and time): 370 px high, "НАЧАЛО ПЕРИОДА" or "КОНЕЦ ПЕРИОДА" at
// the top, the caller's wheels in the middle (400 × 170, 300 wide on a phone in
// portrait) and a green "OK" under them.

#include <QString>

class QPushButton;
class QWidget;

namespace zelmora::ui {

// The object names tests find the title and "OK" by.
struct PeriodWheelSheetNames {
  QString title;
  QString ok;
};

// Lays out `sheet` around `wheels`, which it sizes; the caller connects the "OK" it answers.
QPushButton* layOutPeriodWheelSheet(QWidget& sheet, bool endPeriod, const QString& deviceMode, QWidget* wheels,
                                    const PeriodWheelSheetNames& names);

}  // namespace zelmora::ui
