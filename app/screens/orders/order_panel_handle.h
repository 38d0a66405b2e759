#pragma once
// The handle between the menu and the check of the tablet order screen: a
// long press starts resizing the menu panel, moves resize it and the release
// stores the width.

#include <QWidget>

#include <functional>
#include <memory>

namespace zelmora {
class ClockTimer;
}

namespace zelmora::ui {

class OrderPanelHandle final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int pressMs = 500;
  struct Callbacks {
    std::function<void()> started;
    std::function<void(double windowX)> moved;
    std::function<void()> ended;
  };
  explicit OrderPanelHandle(Callbacks callbacks, QWidget* parent = nullptr);
  ~OrderPanelHandle() override;
  void setResizing(bool resizing);
  bool resizing() const { return _resizing; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Callbacks _callbacks;
  std::unique_ptr<ClockTimer> _timer;
  bool _pressed = false;
  bool _longPress = false;
  bool _resizing = false;
};

}  // namespace zelmora::ui
