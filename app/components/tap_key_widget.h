#pragma once
// The base of key-like widgets: a left-button press let go inside the widget
// is a tap and calls tap(); a release after the pointer left it does nothing.
// Tests and keyboard handling call tap() directly, as a touch does.

#include <QWidget>

namespace zelmora::ui {

class TapKeyWidget : public QWidget {
 public:
  using QWidget::QWidget;
  virtual void tap() = 0;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool _pressed = false;
};

}  // namespace zelmora::ui
