#pragma once
// The dimmed layer behind a dialog or a sheet. It takes every tap that misses
// its content, so nothing below reacts; a dismissible barrier reports the tap.

#include <QWidget>

namespace zelmora::ui {

class ModalBarrier final : public QWidget {
  Q_OBJECT

 public:
  enum class Placement { Center, Bottom, BottomFullHeight };
  ModalBarrier(QWidget* content, Placement placement, QWidget* parent = nullptr);
  QWidget* content() const { return _content; }
  void layoutContent();

 Q_SIGNALS:
  // A tap on the barrier outside the content.
  void tappedOutside();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QWidget* _content;
  Placement _placement;
  bool _pressedOutside = false;
};

}  // namespace zelmora::ui
