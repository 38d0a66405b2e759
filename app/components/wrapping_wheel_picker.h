#pragma once
// A wheel of whole numbers from `first` to `last` that wraps around: turning
// past the last number comes back to the first, and the other way round.

#include "components/wheel_rows.h"

namespace zelmora::ui {

class WrappingWheelPicker final : public WheelRows {
  Q_OBJECT

 public:
  WrappingWheelPicker(int first, int last, int initial, QWidget* parent = nullptr);
  int value() const { return _first + rowIndex(); }
  int first() const { return _first; }
  int last() const { return _first + rowCount() - 1; }
  // Quietly: no signal. A value outside the range wraps onto it.
  void setValue(int value) { setRowIndex(value - _first); }
  QSize sizeHint() const override { return {90, rowHeight * 3}; }

 Q_SIGNALS:
  void valueChanged(int value);

 protected:
  QString rowText(int index) const override { return QString::number(_first + index); }
  void rowTurned(int) override { Q_EMIT valueChanged(value()); }
  void paintEvent(QPaintEvent* event) override;

 private:
  int _first;
};

}  // namespace zelmora::ui
