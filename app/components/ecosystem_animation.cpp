/*
 * Plays a looping vector-and-sprite scene whose frames are computed from the clock alone. The
 * constructor loads the placement JSON and the atlas once; showing the widget starts a periodic
 * repaint and hiding it stops that. Each paint turns the time since loading into a loop value v
 * from 0 up to 1, and paintFrame derives each position, opacity and dash offset from v, so no
 * frame depends on the one before. Drawing runs back to front in canvas units, and later shapes
 * cover earlier ones.
 */
#include "components/ecosystem_animation.h"

#include "components/theme.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <nlohmann/json.hpp>

#include <cmath>

namespace zelmora::ui {

namespace {
// About 30 repaints a second. A late tick costs smoothness only, since positions come from the
// clock and not from a tick count.
constexpr int kSceneFrameMs = 33;

// std::fmod keeps the sign of its first argument; adding b brings a negative rest back into 0..b,
// so mod(-1, 12) is 11.
double mod(double a, double b) {
  const double r = std::fmod(a, b);
  return r < 0 ? r + b : r;
}

QColor green(double opacity) {
  QColor c = theme::illustrationGreen;
  c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
  return c;
}
}  // namespace

// The order of the pieces matters: it is their paint order and the connector index k, and the last
// piece gets no connector.
EcosystemScene EcosystemScene::fromJson(const Json& json) {
  if (!json.is_object()) throw JsonReadError("scene is not an object");
  EcosystemScene s;
  s.durationSeconds = json::reqNum(json, "durationSeconds");
  s.canvasSize = json::reqNum(json, "canvasSize");
  s.atlasRowSplit = json::reqNum(json, "atlasRowSplit");
  for (const Json& p : json::reqArray(json, "pieces")) {
    EcosystemPiece piece;
    piece.tile = int(json::reqInt(p, "tile"));
    piece.x = json::reqNum(p, "x");
    piece.y = json::reqNum(p, "y");
    piece.width = json::reqNum(p, "width");
    piece.phase = json::reqNum(p, "phase");
    s.pieces.push_back(piece);
  }
  return s;
}

qint64 EcosystemScene::loopMs() const { return qint64(std::llround(durationSeconds * 1000)); }

// The atlas has four equal columns and two rows of different height: tiles 0 to 3 lie above the
// split, later ones below. In an 800 x 500 atlas split at 300, tile 5 is the 200 x 200 square at
// (200, 300).
QRectF ecosystemTileSource(int tile, QSizeF atlasSize, double atlasRowSplit) {
  const double w4 = atlasSize.width() / 4;
  const double left = (tile % 4) * w4;
  if (tile < 4) return {left, 0, w4, atlasRowSplit};
  return {left, atlasRowSplit, w4, atlasSize.height() - atlasRowSplit};
}

// A pass takes 3.5 s and neighbouring connectors are a seventh of it apart. Odd k runs outwards
// from the hub, even k towards it: at t = 0, k = 1 gives 0.143 and k = 2 gives 1 - 0.286 = 0.714.
double ecosystemDotParameter(int k, double t) {
  const double u = mod(k / 7.0 + t / 3.5, 1.0);
  return k % 2 == 1 ? u : 1.0 - u;
}

bool ecosystemDotIsOrange(int k) { return k % 3 == 0; }

EcosystemAnimation::EcosystemAnimation(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ecosystemAnimation"));
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  load();
}

// Works on locals and fills the members only once both assets are read, so an early return leaves
// isLoaded() false and nothing is painted or timed.
void EcosystemAnimation::load() {
  try {
    QFile file(QStringLiteral(":/assets/ecosystem-scene.json"));
    if (!file.open(QIODevice::ReadOnly)) return;
    EcosystemScene scene = EcosystemScene::fromJson(parseJson(file.readAll()));
    QImage atlas(QStringLiteral(":/assets/ecosystem-illustrated-v2.png"));
    if (atlas.isNull()) return;
    _scene = std::move(scene);
    _atlas = std::move(atlas);
    // At least 1, because value() takes a remainder by it and a very short duration rounds to 0.
    _loopMs = std::max<qint64>(1, _scene->loopMs());
    _startMs = appClock().monotonicMs();
  } catch (const std::exception&) {
    _scene.reset();  // the square stays empty
  }
}

// 15400 ms after the start of a 14000 ms loop the remainder is 1400, giving 0.1. The time runs on
// while the widget is hidden, so it reappears further along the loop.
double EcosystemAnimation::value() const {
  return double((appClock().monotonicMs() - _startMs) % _loopMs) / double(_loopMs);
}

void EcosystemAnimation::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (isLoaded()) _frames.startPeriodic(kSceneFrameMs, [this]() { update(); });
}

void EcosystemAnimation::hideEvent(QHideEvent* event) {
  _frames.stop();
  QWidget::hideEvent(event);
}

// The scene takes the largest centred square: in 400 x 300 the side is 300 and the origin moves 50
// to the right.
void EcosystemAnimation::paintEvent(QPaintEvent*) {
  if (!isLoaded()) return;
  QPainter p(this);
  const int side = std::min(width(), height());
  p.translate((width() - side) / 2.0, (height() - side) / 2.0);
  paintFrame(p, QSizeF(side, side), value());
}

void EcosystemAnimation::paintFrame(QPainter& p, QSizeF size, double v) const {
  if (!isLoaded()) return;
  const EcosystemScene& s = *_scene;
  const double t = v * s.durationSeconds;
  const double theta = 2 * M_PI * v;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // From here on coordinates are canvas units; a 1000-unit canvas in a 400-pixel square scales by
  // 0.4, pens included.
  p.scale(size.width() / s.canvasSize, size.height() / s.canvasSize);

  // Dot field.
  p.setPen(Qt::NoPen);
  p.setBrush(green(0.16));
  // Odd rows shift by half the 60-unit step. Only dots inside the ellipse around (500, 530) stay:
  // (500, 250) gives 0.93 and is drawn, (140, 250) gives 1.88 and is not.
  for (int i = 0; i <= 10; ++i)
    for (int j = 0; j <= 12; ++j) {
      const double x = 140 + 60 * j + (i % 2 == 1 ? 30 : 0);
      const double y = 250 + 50 * i;
      const double a = (x - 500) / 370, b = (y - 530) / 290;
      if (a * a + b * b < 1) p.drawEllipse(QPointF(x + 1, y + 1), 1, 1);
    }

  // Ground ellipse.
  const double pulse = (std::sin(2 * M_PI * t / 7) + 1) / 2;
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(green(0.12 + 0.12 * pulse), 2));
  // Full axes, halved for drawEllipse, which takes radii. Size and opacity swell together every 7
  // s.
  const double ew = 270 + 16 * pulse, eh = 82 + 6 * pulse;
  p.drawEllipse(QPointF(500, 629), ew / 2, eh / 2);

  // Connectors of every piece but the last.
  const QPointF hub(500, 603);
  for (int k = 0; k + 1 < int(s.pieces.size()); ++k) {
    const EcosystemPiece& piece = s.pieces[k];
    // c1 lies level with the hub and c2 straight below the end point, so the curve leaves sideways
    // and arrives vertically from beneath the piece.
    const QPointF e(piece.x, piece.y + 65), c1(500 + 0.55 * (piece.x - 500), 603), c2(piece.x, piece.y + 125);
    QPainterPath curve(hub);
    curve.cubicTo(c1, c2, e);
    const double length = curve.length();
    QPen dash(green(0.42), 2.1);
    dash.setCapStyle(Qt::FlatCap);
    p.setPen(dash);
    // Dashes of 5 repeat every 12 units and move 6 units a second. Starting one period early keeps
    // the dash that is just emerging from the hub: at t = 1.5 the first runs from -3 to 2 and is
    // drawn from 0 to 2.
    for (double from = mod(6 * t, 12) - 12; from < length; from += 12) {
      if (from + 5 <= 0) continue;
      const double a = std::max(from, 0.0), b = std::min(from + 5, length);
      QPainterPath stretch(curve.pointAtPercent(curve.percentAtLength(a)));
      const int steps = 4;
      // Equal steps of a cubic's parameter are not equal lengths, so each point is looked up by
      // arc length; four chords follow the bend.
      for (int i = 1; i <= steps; ++i) stretch.lineTo(curve.pointAtPercent(curve.percentAtLength(a + (b - a) * i / steps)));
      p.drawPath(stretch);
    }
    const double q = ecosystemDotParameter(k, t), r = 1 - q;
    // The cubic Bézier formula over the connector's own control points, which keeps the dot on the
    // curve; q = 0.5 weighs them 1/8, 3/8, 3/8, 1/8.
    const QPointF dot = r * r * r * hub + 3 * r * r * q * c1 + 3 * r * q * q * c2 + q * q * q * e;
    p.setPen(Qt::NoPen);
    p.setBrush(ecosystemDotIsOrange(k) ? theme::illustrationOrange : green(1.0));
    p.drawEllipse(dot, 5, 5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(theme::white, 2));
    p.drawEllipse(dot, 5, 5);
  }

  // Pieces.
  for (const EcosystemPiece& piece : s.pieces) {
    const QRectF src = ecosystemTileSource(piece.tile, _atlas.size(), s.atlasRowSplit);
    const double w = piece.width, h = w * src.height() / src.width();
    double dx, dy;
    // Tile 0 only bobs by 2 units. Others sway once and bob twice per loop, tracing a figure of
    // eight shifted by their phase. Whole multiples of theta make the end of the loop meet its
    // start.
    if (piece.tile == 0) {
      dx = 0;
      dy = 2 * std::sin(theta);
    } else {
      dx = 4 * std::sin(piece.phase + theta);
      dy = 7 * std::sin(piece.phase + 2 * theta);
    }
    // Tile 4 swings further sideways, and its bob shrinks from 7 to 2.8 units.
    if (piece.tile == 4) {
      dx += 9 * std::sin(2 * theta);
      dy *= 0.4;
    }
    p.drawImage(QRectF(piece.x - w / 2 + dx, piece.y - h / 2 + dy, w, h), _atlas, src);
  }

  // Tick bubble.
  {
    // Opacity is 0 at the start of the cycle and returns towards 0 at its end, which hides the
    // jump back down; halfway it is 0.9 with y at 364.
    const double c = mod(t / 3.5, 1.0), a = 0.9 * std::sin(M_PI * c), y = 371 - 14 * c;
    p.setPen(Qt::NoPen);
    p.setBrush(green(a));
    p.drawEllipse(QPointF(588, y), 15, 15);
    QColor tick = theme::white;
    tick.setAlphaF(float(std::clamp(a, 0.0, 1.0)));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(tick, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(581, y), QPointF(587, y + 6), QPointF(596, y - 6)}));
  }

  // Wisps.
  for (int i = 0; i < 2; ++i) {
    // The two wisps run half a cycle apart, so one is at its strongest while the other is
    // invisible and restarts.
    const double c = mod(0.5 * i + t / 3.5, 1.0);
    const double x0 = 840 + 11 * i + 4 * std::sin(2 * M_PI * c), y0 = 375 - 28 * c;
    QPainterPath wisp(QPointF(x0, y0 + 14));
    wisp.cubicTo(QPointF(x0 - 8, y0 + 7), QPointF(x0 + 9, y0), QPointF(x0 + 1, y0 - 7));
    QColor col = theme::illustrationWisp;
    col.setAlphaF(float(std::clamp(0.45 * std::sin(M_PI * c), 0.0, 1.0)));
    p.setPen(QPen(col, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(wisp);
  }
  p.restore();
}

}  // namespace zelmora::ui
