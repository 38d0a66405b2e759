/*
 * Draws the keg and drives its wave. A timer tick only asks for a repaint; paintEvent then takes
 * the phase from the monotonic clock and gives it to a new _TapPainter with the current fraction
 * and colours. Late ticks therefore skip part of the motion instead of slowing it. New values,
 * showing and hiding all lead to _updateAnimation, which starts or stops the timer and keeps the
 * phase across pauses.
 */
#include "components/taps/tap_illustration.h"

#include "components/taps/tap_theme.h"
#include "components/theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zelmora::ui {

namespace {

constexpr qint64 tapFrameMs = 16;

// One path serves as tinted fill, clip for the beer and drawn outline, so the three cannot drift
// apart.
QPainterPath tapKegBody() {
  QPainterPath body;
  body.moveTo(31, 48);
  body.quadTo(19, 86, 31, 126);
  body.quadTo(60, 133, 89, 126);
  body.quadTo(101, 86, 89, 48);
  body.quadTo(60, 41, 31, 48);
  body.closeSubpath();
  return body;
}

}  // namespace

void _TapPainter::paint(QPainter& p, const QSizeF& size) const {
  // The smaller ratio keeps the proportions. A 240 × 144 widget gets scale 1 and a margin of 60 on
  // the left and right.
  const double scale = std::min(size.width() / 120.0, size.height() / 144.0);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.translate((size.width() - 120 * scale) / 2, (size.height() - 144 * scale) / 2);
  p.scale(scale, scale);

  QPen pen(outline, 2.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  const QPainterPath body = tapKegBody();
  QColor bodyFill = outline;
  bodyFill.setAlphaF(dark ? 0.08 : 0.04);
  p.fillPath(body, bodyFill);

  if (fraction > 0) {
    // A full keg has its surface at y = 44, a half full one at 87, an empty one at 130, close to
    // the body's top and bottom at its middle.
    const double surface = 130 - 86 * fraction;
    // One whole turn per cycle, so the wave at phase 1 meets phase 0 without a jump.
    const double wave = 2 * std::numbers::pi * phase;
    QPainterPath beer;
    beer.moveTo(15, 136);
    for (int x = 15; x <= 105; x += 2) beer.lineTo(x, surface + 2 * std::sin(x / 15.0 + wave));
    beer.lineTo(105, 136);
    beer.closeSubpath();
    p.save();
    // The beer shape is wider than the keg, from 15 to 105, and is cut to the body here.
    p.setClipPath(body);
    QLinearGradient amber(QPointF(60, 44), QPointF(60, 132));
    amber.setColorAt(0, tap_theme::beerTop);
    amber.setColorAt(1, tap_theme::beerBottom);
    p.fillPath(beer, amber);
    // Intersecting both shapes keeps the bubbles inside the keg and below the moving surface.
    p.setClipPath(beer, Qt::IntersectClip);
    QColor bubble = theme::white;
    bubble.setAlphaF(0.46);
    p.setPen(QPen(bubble, 1));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 7; ++i) {
      const double cx = 35 + (19 * i) % 51;
      // The bubbles are a seventh of a cycle apart and start again at the bottom. At phase 0.5,
      // bubble 4 has 1.071, which wraps to 0.071 and puts it at about y = 127.6.
      const double rise = std::fmod(phase + i / 7.0, 1.0);
      const double cy = 134 - 90 * rise;
      const double r = i % 2 == 0 ? 2 : 1.3;
      p.drawEllipse(QPointF(cx, cy), r, r);
    }
    // Drops the clip, which would otherwise cut the outline, the hoops and the tap above the keg.
    p.restore();
  }

  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawPath(body);

  for (const double y : {65.0, 110.0}) {
    QPainterPath hoop;
    hoop.moveTo(27, y);
    hoop.quadTo(60, y + 6, 93, y);
    p.drawPath(hoop);
  }

  QPainterPath tap;
  tap.moveTo(54, 43);
  tap.lineTo(54, 24);
  tap.quadTo(54, 19, 60, 19);
  tap.lineTo(88, 19);
  tap.quadTo(96, 19, 96, 27);
  tap.lineTo(96, 35);
  tap.lineTo(86, 35);
  tap.lineTo(86, 29);
  tap.lineTo(66, 29);
  tap.lineTo(66, 43);
  p.drawPath(tap);

  p.drawLine(QPointF(66, 18), QPointF(66, 11));
  p.setPen(Qt::NoPen);
  p.setBrush(outline);
  p.drawRoundedRect(QRectF(60, 1, 12, 11), 3, 3);
  p.restore();
}

TapIllustration::TapIllustration(double fraction, bool hasKeg, QWidget* parent)
    : QWidget(parent), _fraction(fraction), _hasKeg(hasKeg) {
  setObjectName(QStringLiteral("tapIllustration"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

TapIllustration::~TapIllustration() = default;

// Only the variable's presence counts: a value of 0 turns the animation off too.
bool TapIllustration::reducedMotion() { return qEnvironmentVariableIsSet("ZELMORA_REDUCED_MOTION"); }

void TapIllustration::setBackground(const QColor& color) {
  _background = color;
  // With a background ticks repaint this widget alone: it fills its whole
  // box, so the card beneath is never asked to paint the area again.
  setAttribute(Qt::WA_OpaquePaintEvent, color.isValid() && color.alpha() == 255);
  update();
}

void TapIllustration::setValues(double fraction, bool hasKeg) {
  // NaN never equals itself, so it always passes this test; drawnFraction then draws it as 0.
  if (fraction == _fraction && hasKeg == _hasKeg) return;
  _fraction = fraction;
  _hasKeg = hasKeg;
  _updateAnimation();
  update();
}

double TapIllustration::drawnFraction() const {
  // NaN is caught first, because std::clamp would return it unchanged.
  if (!_hasKeg || std::isnan(_fraction)) return 0;
  return std::clamp(_fraction, 0.0, 1.0);
}

QColor TapIllustration::outlineColor() const {
  const bool dark = theme::isDarkMode();
  if (_hasKeg) return dark ? theme::white : theme::black;
  return dark ? tap_theme::metalDark : tap_theme::metal;
}

// While running, 5000 ms after the start gives 1000 / 4000 = 0.25; at rest it is the phase kept
// from the last stop.
double TapIllustration::phase() const {
  if (!_wave.isActive()) return _stillPhase;
  const qint64 elapsed = appClock().monotonicMs() - _startMs;
  return double(elapsed % cycleMs) / double(cycleMs);
}

void TapIllustration::_updateAnimation() {
  const bool run = _hasKeg && drawnFraction() > 0 && !reducedMotion() && isVisible();
  // A running animation is left alone, so a new fraction does not restart the wave.
  if (run == _wave.isActive()) return;
  if (run) {
    // The start is moved back by the part of the cycle already shown: a kept phase of 0.25 sets it
    // 1000 ms earlier, and the wave goes on where it stopped.
    _startMs = appClock().monotonicMs() - qint64(_stillPhase * cycleMs);
    _wave.startPeriodic(tapFrameMs, [this] { update(); });
  } else {
    // Must come before stop(), after which phase() returns the old _stillPhase instead of the
    // current position.
    _stillPhase = phase();
    _wave.stop();
  }
}

void TapIllustration::showEvent(QShowEvent*) { _updateAnimation(); }
void TapIllustration::hideEvent(QHideEvent*) { _updateAnimation(); }

void TapIllustration::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (_background.isValid()) p.fillRect(rect(), _background);
  _TapPainter(phase(), drawnFraction(), outlineColor(), theme::isDarkMode()).paint(p, QSizeF(size()));
}

}  // namespace zelmora::ui
