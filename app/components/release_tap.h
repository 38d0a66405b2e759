#pragma once
// A left-button press let go inside the widget counts as a tap: key-like
// widgets forward their press and release events here and act when
// release() says so. A release after the pointer left the widget does nothing.

class QMouseEvent;
class QWidget;

namespace zelmora::ui {

class ReleaseTap final {
 public:
  void press(QMouseEvent* event);
  // True when this release ends a tap inside `owner`.
  bool release(const QWidget* owner, QMouseEvent* event);

 private:
  bool _pressed = false;
};

}  // namespace zelmora::ui
