#pragma once
// A pill-shaped label that pulses: its opacity runs from 1.0 to 0.3 and back
// in 600 ms each way for as long as it is shown (on the app's clock).

#include "utils/clock.h"

#include <QColor>
#include <QWidget>

class QLabel;

namespace zelmora::ui {

class BadgeFlickeringWidget final : public QWidget {
  Q_OBJECT

 public:
  BadgeFlickeringWidget(QString label, QColor color, QWidget* parent = nullptr);
  qreal opacity() const { return _opacity; }
  QLabel* label() const { return _label; }
  bool isAnimating() const { return _frames.isActive(); }

  // The opacity `elapsedMs` into the pulse (1.0 at 0, 0.3 at 600, 1.0 at 1200, …).
  static qreal opacityAt(qint64 elapsedMs);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void frame();
  QColor _color;
  QLabel* _label;
  qreal _opacity = 1.0;
  qint64 _startedMs = 0;
  ClockTimer _frames;
};

}  // namespace zelmora::ui
