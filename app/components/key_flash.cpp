/*
 * Runs a key's tap animation on the app clock and paints keypad keys with soft shadows. A flash
 * starts a run towards 1 and a timer that later runs it back to 0. The current value is worked out
 * from the start value, target and start time whenever it is asked for, while the frame timer
 * merely asks the owner to repaint. A key's face draws its shadows first, and these come from a
 * small cache of ready images when the painter's state allows it.
 */
#include "components/key_flash.h"

#include "components/theme.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zelmora::ui {

// Moves at one speed, a full 0 to 1 in durationMs, so a partial run is shorter: 30 ms after
// starting from 0 the value is 0.25, and a run from 0.4 to 1 ends after 72 ms. The cap on the step
// holds late calls at the target.
double KeyFlash::value() const {
  if (_from == _target) return _target;
  const double elapsed = double(appClock().monotonicMs() - _startMs) / durationMs;
  const double step = std::min(elapsed, std::fabs(_target - _from));
  return _target > _from ? _from + step : _from - step;
}

QColor KeyFlash::color(const QColor& base, const QColor& pressed) const {
  const double t = std::clamp(value(), 0.0, 1.0);
  const auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
  return QColor(mix(base.red(), pressed.red()), mix(base.green(), pressed.green()), mix(base.blue(), pressed.blue()),
                mix(base.alpha(), pressed.alpha()));
}

void KeyFlash::_runTo(double target) {
  // Taken before the target and start time change, because value() reads both; a tap during the
  // return goes on from the shade then on screen.
  _from = value();
  _target = target;
  _startMs = appClock().monotonicMs();
  if (_owner) _owner->update();
  if (_from == _target) {
    _frames.stop();
    return;
  }
  _frames.startPeriodic(frameMs, [this] { _frame(); });
}

void KeyFlash::_frame() {
  if (_owner) _owner->update();
  if (value() == _target) {
    _from = _target;
    _frames.stop();
  }
}

void KeyFlash::flash() {
  _runTo(1);
  _returnTimer.startSingleShot(durationMs, [this] { _runTo(0); });
}

namespace {

void drawShadowRings(QPainter& p, const QPainterPath& shape, const std::vector<KeyShadow>& shadows) {
  p.setPen(Qt::NoPen);
  for (const KeyShadow& s : shadows) {
    // A few widening rings of falling alpha stand in for the blur.
    const int rings = std::max(1, int(std::ceil(s.blur * 2)));
    // Outermost ring first. Each ring is a filled shape, so the inner ones add to it: blur 1 and
    // spread 0.5 give two rings, one growing 1.5 at 0.3 of the colour's alpha, then one growing 1
    // at 0.6.
    for (int i = rings; i >= 1; --i) {
      const double grow = s.spread + s.blur * double(i) / rings;
      QColor c = s.color;
      c.setAlphaF(s.color.alphaF() * (1.0 - double(i - 1) / rings) * 0.6);
      p.setBrush(c);
      const QRectF b = shape.boundingRect();
      QTransform t;
      t.translate(b.center().x() + s.offset.x(), b.center().y() + s.offset.y());
      t.scale((b.width() + 2 * grow) / std::max(1.0, b.width()), (b.height() + 2 * grow) / std::max(1.0, b.height()));
      t.translate(-b.center().x(), -b.center().y());
      p.drawPath(t.map(shape));
    }
  }
}

bool sameShadows(const std::vector<KeyShadow>& a, const std::vector<KeyShadow>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const KeyShadow& x, const KeyShadow& y) {
    return x.color == y.color && x.blur == y.blur && x.spread == y.spread && x.offset == y.offset;
  });
}

// The rings of one shape and its shadows, drawn once: every key of a keypad has the same, and
// antialiased fills of large shapes are what a keypad's first paint spends its time on.
struct DrawnShadows {
  QPainterPath shape;  // moved so that its bounds start within the first pixel
  std::vector<KeyShadow> shadows;
  qreal ratio = 1;
  QPainter::RenderHints hints;
  QImage image;
  QPoint origin;  // the image's top left against the moved shape
};

// The returned reference points into the cache and holds only until the next call, which may drop
// or move entries.
const DrawnShadows& drawnShadows(const QPainterPath& shape, const std::vector<KeyShadow>& shadows, qreal ratio,
                                 QPainter::RenderHints hints) {
  static std::vector<DrawnShadows> drawn;
  for (const DrawnShadows& d : drawn)
    if (d.ratio == ratio && d.hints == hints && sameShadows(d.shadows, shadows) && d.shape == shape) return d;
  DrawnShadows d{shape, shadows, ratio, hints, {}, {}};
  double reach = 1;
  for (const KeyShadow& s : shadows)
    reach = std::max(reach, s.spread + s.blur + std::max(std::fabs(s.offset.x()), std::fabs(s.offset.y())));
  const QRect area = shape.boundingRect().adjusted(-reach, -reach, reach, reach).toAlignedRect().adjusted(-1, -1, 1, 1);
  d.origin = area.topLeft();
  d.image = QImage(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
  d.image.setDevicePixelRatio(ratio);
  d.image.fill(Qt::transparent);
  {
    QPainter painter(&d.image);
    painter.setRenderHints(hints);
    painter.translate(-d.origin);
    drawShadowRings(painter, shape, shadows);
  }
  constexpr std::size_t kept = 16;  // a few keypads' shapes, in both themes
  // Drops the entry drawn longest ago, however recently it was used.
  if (drawn.size() >= kept) drawn.erase(drawn.begin());
  drawn.push_back(std::move(d));
  return drawn.back();
}

}  // namespace

void paintKeyShadows(QPainter& p, const QPainterPath& shape, const std::vector<KeyShadow>& shadows) {
  p.save();
  const QTransform& t = p.transform();
  const bool whole = t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy());
  // A stored image stands in only for a whole-pixel move with plain, opaque blending; anything
  // else draws the rings afresh.
  if (!whole || p.compositionMode() != QPainter::CompositionMode_SourceOver || p.opacity() != 1 || !p.device()) {
    drawShadowRings(p, shape, shadows);
    p.restore();
    return;
  }
  // The shape moved by whole pixels draws the same pixels: the drawn rings are kept against its bounds' first pixel.
  const QPointF corner = shape.boundingRect().topLeft();
  // The fraction of a pixel stays in the shape: keys of one size at x 4.5 and 104.5 both become
  // 0.5 and share an image.
  const QPointF step(std::floor(corner.x()), std::floor(corner.y()));
  const DrawnShadows& d = drawnShadows(shape.translated(-step), shadows, p.device()->devicePixelRatioF(), p.renderHints());
  p.drawImage(step + QPointF(d.origin), d.image);
  p.restore();
}

std::vector<KeyShadow> keypadKeyShadows(bool dark) {
  return {KeyShadow{dark ? keycolors::grey900 : keycolors::grey350, 1, 0.5, {}}};
}

void paintKeyFace(QPainter& p, const QPainterPath& shape, const std::vector<KeyShadow>& shadows, const QColor& fill) {
  // Shadows go first because their rings are filled, not hollow, and the face has to cover their
  // middle.
  paintKeyShadows(p, shape, shadows);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawPath(shape);
}

void paintRoundTextKey(QPainter& p, const QSize& size, const QColor& fill, const QString& text, int fontSize) {
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = theme::isDarkMode();
  // An 80 x 60 key gets a pad of 6, a circle 48 across at (16, 6), and a text size of 28 at the
  // most.
  const qreal pad = size.height() / 10.0;
  const qreal side = std::min(size.width(), size.height()) - 2 * pad;
  const QRectF circle((size.width() - side) / 2, (size.height() - side) / 2, side, side);
  QPainterPath shape;
  shape.addEllipse(circle);
  paintKeyFace(p, shape, keypadKeyShadows(dark), fill);
  p.setPen(dark ? theme::white : theme::black);
  p.setFont(theme::font(std::min(fontSize, std::max(12, int(side * 0.6))), QFont::DemiBold));
  p.drawText(circle, Qt::AlignCenter, text);
}

void flashAndCall(KeyFlash& flash, std::function<void()> action) {
  // Has to come before the action, after which `flash` may no longer exist; an empty action still
  // flashes.
  flash.flash();
  if (action) action();
}

}  // namespace zelmora::ui
