#pragma once
// A date-only wheel picker: day, month and year turn on wheels of their own.
// A day beyond the new month's length moves to its last day. There are no
// lower or upper limits beyond the years 1 to 9999.

#include "components/wheel_rows.h"

#include <QDate>
#include <QLocale>
#include <QWidget>

#include <functional>

namespace zelmora::ui {

// One wheel: rows of texts, the chosen one in the middle band; it stops at its ends.
class WheelColumn final : public WheelRows {
  Q_OBJECT

 public:
  WheelColumn(int count, std::function<QString(int)> text, QWidget* parent = nullptr);
  int currentIndex() const { return rowIndex(); }
  int count() const { return rowCount(); }
  // Quietly: no signal.
  void setCurrentIndex(int index) { setRowIndex(index); }
  void setCount(int count) { setRowCount(count); }
  QString textAt(int index) const { return _text(index); }

 Q_SIGNALS:
  void turned(int index);

 protected:
  QString rowText(int index) const override { return _text(index); }
  void rowTurned(int index) override { Q_EMIT turned(index); }

 private:
  std::function<QString(int)> _text;
};

class DateWheelPicker final : public QWidget {
  Q_OBJECT

 public:
  DateWheelPicker(QDate initial, QLocale locale, QWidget* parent = nullptr);
  QDate date() const { return _date; }
  WheelColumn* dayWheel() const { return _day; }
  WheelColumn* monthWheel() const { return _month; }
  WheelColumn* yearWheel() const { return _year; }
  // The month names' language.
  void setMonthLocale(const QLocale& locale);

 Q_SIGNALS:
  // Every turn of a wheel.
  void dateChanged(QDate date);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void onTurned();
  QDate _date;
  QLocale _locale;
  WheelColumn* _day;
  WheelColumn* _month;
  WheelColumn* _year;
};

}  // namespace zelmora::ui
