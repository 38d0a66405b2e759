#pragma once
// A wheel of whole numbers from `first` to `last` that wraps around: turning
// past the last number comes back to the first, and the other way round.

#include <QWidget>

namespace zelmora::ui {

// The index `index` lands on in a ring of `count` rows (any sign, any size).
int wrapWheelIndex(int index, int count);

class WrappingWheelPicker final : public QWidget {
  Q_OBJECT

 public:
  WrappingWheelPicker(int first, int last, int initial, QWidget* parent = nullptr);
  int value() const { return _first + _index; }
  int first() const { return _first; }
  int last() const { return _first + _count - 1; }
  // Quietly: no signal. A value outside the range wraps onto it.
  void setValue(int value);
  // Turns by `rows` rows (as a drag or a scroll does) and reports the new value.
  void turn(int rows);
  QSize sizeHint() const override { return {90, rowHeight * 3}; }
  static constexpr int rowHeight = 34;

 Q_SIGNALS:
  void valueChanged(int value);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  int _first;
  int _count;
  int _index = 0;
  double _dragOffset = 0;
  double _pressY = 0;
  bool _dragging = false;
  bool _moved = false;
  double _wheelRest = 0;
};

}  // namespace zelmora::ui
