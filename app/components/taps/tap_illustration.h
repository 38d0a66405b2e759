#pragma once
// A keg with a tap on top that shows how full it is: the beer rises with the
// remaining fraction, and while a keg is connected and not empty its surface
// waves and bubbles rise, one 4-second cycle after another. The drawing is a
// widget of its own, so an animation tick repaints only it, never the card
// or the grid around it.

#include "utils/clock.h"

#include <QColor>
#include <QWidget>

class QPainter;

namespace zelmora::ui {

// The painting of one frame in the 120 × 144 design box, scaled to `size`
// and centred; `phase` is the animation's value, 0..1.
class _TapPainter final {
 public:
  _TapPainter(double phase, double fraction, QColor outline, bool dark)
      : phase(phase), fraction(fraction), outline(std::move(outline)), dark(dark) {}
  void paint(QPainter& painter, const QSizeF& size) const;

  double phase;
  double fraction;
  QColor outline;
  bool dark;
};

class TapIllustration final : public QWidget {
  Q_OBJECT

 public:
  static constexpr qint64 cycleMs = 4000;

  TapIllustration(double fraction, bool hasKeg, QWidget* parent = nullptr);
  ~TapIllustration() override;

  void setValues(double fraction, bool hasKeg);
  // What lies beneath (the card's fill); unset, the drawing is see-through.
  void setBackground(const QColor& color);
  // The fraction drawn: the given one clamped to 0..1 with a keg, else 0.
  double drawnFraction() const;
  QColor outlineColor() const;
  bool animating() const { return _wave.isActive(); }
  double phase() const;
  QSize sizeHint() const override { return {120, 144}; }

  // Animations are off when ZELMORA_REDUCED_MOTION is set: the platform
  // gives no portable signal, so the setting lives in the environment.
  static bool reducedMotion();

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  void _updateAnimation();

  double _fraction;
  bool _hasKeg;
  ClockTimer _wave;  // one tick a frame while the animation runs
  qint64 _startMs = 0;
  double _stillPhase = 0;
  QColor _background;
};

}  // namespace zelmora::ui
