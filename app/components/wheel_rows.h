#pragma once
// The rows of a turning wheel: the chosen row in the middle band, its
// neighbours fading above and below. A drag turns by the rows it moved, a tap
// above or below the band turns to that row, a scroll turns row by row. A
// wheel either stops at its ends or wraps around.

#include <QWidget>

class QPainter;

namespace zelmora::ui {

// The index `index` lands on in a ring of `count` rows (any sign, any size).
int wrapWheelIndex(int index, int count);

// The band behind the chosen row, across `area` (its middle row).
void paintWheelBand(QPainter& painter, const QRect& area);

class WheelRows : public QWidget {
  Q_OBJECT

 public:
  static constexpr int rowHeight = 34;
  // Turns by `rows` rows (as a drag or a scroll does); a change is reported.
  void turn(int rows);

 protected:
  WheelRows(int count, bool wraps, QWidget* parent);
  int rowIndex() const { return _index; }
  int rowCount() const { return _count; }
  // Quietly: no report. Clamped, or wrapped on a wrapping wheel.
  void setRowIndex(int index);
  void setRowCount(int count);
  virtual QString rowText(int index) const = 0;
  virtual void rowTurned(int index) = 0;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  int placed(int index) const;
  int _count;
  bool _wraps;
  int _index = 0;
  double _dragOffset = 0;  // pixels the rows follow the finger
  double _pressY = 0;
  bool _dragging = false;
  bool _moved = false;
  double _wheelRest = 0;
};

}  // namespace zelmora::ui
