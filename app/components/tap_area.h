#pragma once
// A part of a card that answers a tap: a press and a release inside it.

#include <QMouseEvent>
#include <QWidget>

#include <functional>

namespace zelmora::ui {

class TapArea final : public QWidget {
 public:
  explicit TapArea(std::function<void()> onTap, QWidget* parent = nullptr) : QWidget(parent), _onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    _pressed = e->button() == Qt::LeftButton;
    e->accept();
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    const bool tap = _pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    _pressed = false;
    e->accept();
    if (tap && _onTap) _onTap();
  }

 private:
  std::function<void()> _onTap;
  bool _pressed = false;
};

}  // namespace zelmora::ui
