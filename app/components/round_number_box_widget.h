#pragma once
// A circular key that shows a number (the PIN keypad and number pads): a tap
// flashes the key, back after 120 ms, and calls onTap.

#include "utils/clock.h"

#include <QWidget>

#include <functional>

namespace zelmora::ui {

class RoundNumberBoxWidget final : public QWidget {
  Q_OBJECT

 public:
  RoundNumberBoxWidget(int number, std::function<void()> onTap, int width, int height, QWidget* parent = nullptr);
  int number() const { return _number; }
  bool isFlashing() const { return _flash; }
  QSize sizeHint() const override { return {_w, _h}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int _number;
  std::function<void()> _onTap;
  int _w;
  int _h;
  bool _pressed = false;
  bool _flash = false;
  ClockTimer _flashTimer;
};

}  // namespace zelmora::ui
