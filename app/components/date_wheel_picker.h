#pragma once
// A date-only wheel picker: day, month and year turn on wheels of their own.
// A day beyond the new month's length moves to its last day. There are no
// lower or upper limits beyond the years 1 to 9999.

#include <QDate>
#include <QLocale>
#include <QWidget>

#include <functional>

namespace zelmora::ui {

// One wheel: rows of texts, the chosen one in the middle band.
class WheelColumn final : public QWidget {
  Q_OBJECT

 public:
  WheelColumn(int count, std::function<QString(int)> text, QWidget* parent = nullptr);
  int currentIndex() const { return _index; }
  int count() const { return _count; }
  // Quietly: no signal.
  void setCurrentIndex(int index);
  void setCount(int count);
  QString textAt(int index) const { return _text(index); }
  // Turns the wheel by `rows` rows (as a drag or a scroll does) and reports the new row.
  void turn(int rows);
  static constexpr int rowHeight = 34;

 Q_SIGNALS:
  void turned(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  int _count;
  std::function<QString(int)> _text;
  int _index = 0;
  double _dragOffset = 0;  // pixels the rows follow the finger
  double _pressY = 0;
  bool _dragging = false;
  bool _moved = false;
  double _wheelRest = 0;
};

class DateWheelPicker final : public QWidget {
  Q_OBJECT

 public:
  DateWheelPicker(QDate initial, QLocale locale, QWidget* parent = nullptr);
  QDate date() const { return _date; }
  WheelColumn* dayWheel() const { return _day; }
  WheelColumn* monthWheel() const { return _month; }
  WheelColumn* yearWheel() const { return _year; }

 Q_SIGNALS:
  // Every turn of a wheel.
  void dateChanged(QDate date);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void onTurned();
  QDate _date;
  WheelColumn* _day;
  WheelColumn* _month;
  WheelColumn* _year;
};

}  // namespace zelmora::ui
