/*
 * Animates and paints the pill from three separate runs: its size, its opacity and the fade-in of
 * new content. present() compares the new state with the old one and restarts just the runs that
 * changed, noting where each begins and when. tick() then works out all three from the clock,
 * places the widget and asks for a repaint, until everything has settled and the frame timer can
 * stop.
 */
#include "components/kitchen_grid/kitchen_edge_pill.h"

#include "components/kitchen_grid/kitchen_grid_rules.h"
#include "components/theme.h"
#include "l10n/localization.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace zelmora::ui {

namespace {
constexpr qint64 kPillFadeMs = 220;
constexpr qint64 kPillContentInMs = 220;
constexpr qint64 kPillFrameMs = 16;

// Fast at first, then slowing: halfway through the time it has covered 0.875 of the way. Late
// calls stay at 1.
double easeOut(double t) { return 1 - std::pow(1 - std::clamp(t, 0.0, 1.0), 3); }
}  // namespace

KitchenEdgePill::KitchenEdgePill(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_TranslucentBackground);
  resize(0, 0);
}

KitchenEdgePill* KitchenEdgePill::hiddenAt(QWidget* parent, const QString& objectName) {
  auto* pill = new KitchenEdgePill(parent);
  pill->setObjectName(objectName);
  pill->hide();
  return pill;
}

QString KitchenEdgePill::text() const {
  const auto& t = l10n::l10n(this);
  switch (_content) {
    case Content::loading: return t.terminalc98fa825d6();            // "Загрузка"
    case Content::loaded: return t.terminal86145cc4f5(_count);       // "Загружено: " and the count
    case Content::pulling: return _pullText.isEmpty() ? t.terminal010963d6b7() : _pullText;  // "Загрузить ещё"
    case Content::none: return {};
  }
  return {};
}

void KitchenEdgePill::present(Content content, double distance, int count, bool dark) {
  const qint64 now = appClock().monotonicMs();
  // Both comparisons need the old _content, so the new one is stored only after the runs are set
  // up.
  const bool contentChanged = content != _content;
  const bool wasShown = _content != Content::none;
  _distance = distance;
  _count = count;
  _dark = dark;
  QSizeF target{0, 0};
  if (content == Content::pulling) {
    target = kitchen_grid::pullPillSize(distance);
  } else if (content != Content::none) {
    target = {154, 34};
  }
  if (contentChanged && content != Content::none && wasShown) {
    // Only a change between two visible contents fades the text in; a pill that was hidden already
    // fades in as a whole.
    _contentIn = 0;
    _contentStartMs = now;
  }
  if ((content != Content::none) != wasShown) {
    _fromOpacity = _opacity;
    _fadeStartMs = now;
  }
  if (target != _target) {
    _fromSize = _size;
    _sizeStartMs = now;
    // The size has to keep up with the finger while pulling, so that run is short; each run starts
    // from the size reached so far.
    _sizeMs = content == Content::pulling ? 90 : 280;
    _target = target;
  }
  _content = content;
  if (content != Content::none) QWidget::setVisible(true);
  if (!_frames.isActive()) _frames.startPeriodic(kPillFrameMs, [this] { tick(); });
  tick();
}

void KitchenEdgePill::setAnchor(double x, double y, bool top) {
  _anchorX = x;
  _anchorY = y;
  _anchorTop = top;
  place();
}

void KitchenEdgePill::tick() {
  const qint64 now = appClock().monotonicMs();
  const double s = easeOut(double(now - _sizeStartMs) / double(std::max<qint64>(_sizeMs, 1)));
  // A shrinking pill keeps its last size while it fades out.
  const QSizeF goal = _content == Content::none ? _size : _target;
  // With no content, goal equals _size, and present() has just set _fromSize to that same size, so
  // the sum leaves it unchanged.
  _size = _fromSize + (goal - _fromSize) * s;
  const double f = std::clamp(double(now - _fadeStartMs) / kPillFadeMs, 0.0, 1.0);
  const double shownOpacity = _content == Content::none ? 0.0 : 1.0;
  _opacity = _fromOpacity + (shownOpacity - _fromOpacity) * f;
  _contentIn = std::clamp(double(now - _contentStartMs) / kPillContentInMs, 0.0, 1.0);
  place();
  update();
  // The spinner turns while loading.
  const bool settled = s >= 1 && f >= 1 && _contentIn >= 1 && _content != Content::loading;
  if (settled) {
    _frames.stop();
    if (_content == Content::none) {
      // Back to zero, so the next showing grows from a dot again instead of from the old size.
      _size = {0, 0};
      _target = {0, 0};
      QWidget::setVisible(false);
    }
  }
}

void KitchenEdgePill::place() {
  const QSize box(int(std::ceil(std::max(_size.width(), 1.0))), int(std::ceil(std::max(_size.height(), 1.0))));
  // A bottom anchor is turned into a top edge: y 700 with a height of 34 puts the top at 666.
  const double top = _anchorTop ? _anchorY : _anchorY - box.height();
  setGeometry(int(std::lround(_anchorX - box.width() / 2.0)), int(std::lround(top)), box.width(), box.height());
}

void KitchenEdgePill::paintEvent(QPaintEvent*) {
  if (_opacity <= 0 || _size.width() <= 0) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(_opacity);
  const QRectF r(0, 0, _size.width(), _size.height());
  QPainterPath path;
  path.addRoundedRect(r, r.height() / 2, r.height() / 2);
  p.fillPath(path, theme::green);
  double textOpacity = 1;
  if (_content == Content::pulling) textOpacity = kitchen_grid::pullTextOpacity(_distance);
  if (_content == Content::none || textOpacity <= 0) return;
  // A new content comes in with a slight zoom.
  const double zoom = 0.94 + 0.06 * easeOut(_contentIn);
  p.setOpacity(_opacity * textOpacity * _contentIn);
  p.translate(r.center());
  p.scale(zoom, zoom);
  p.translate(-r.center());
  const QColor ink = _dark ? theme::black : theme::white;
  p.setPen(ink);
  QFont font = theme::font(12, QFont::Medium);
  const QString label = text();
  const double spinnerSpace = _content == Content::loading ? 16 + 8 : 0;
  QFontMetricsF metrics(font);
  double width = metrics.horizontalAdvance(label) + spinnerSpace;
  const double room = r.width() - 16;
  if (width > room && width > 0) {
    // Scaled down to fit.
    font.setPixelSize(std::max(6, int(12 * room / width)));
    metrics = QFontMetricsF(font);
    width = metrics.horizontalAdvance(label) + spinnerSpace;
  }
  p.setFont(font);
  double x = r.center().x() - width / 2;
  if (_content == Content::loading) {
    const QRectF spin(x, r.center().y() - 8, 16, 16);
    QPen pen(ink, 2);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // One degree every 4 ms makes a turn in 1440 ms. QPainter counts arcs in sixteenths of a
    // degree, and the negated start turns the arc clockwise.
    const int start = int((appClock().monotonicMs() / 4) % 360) * 16;
    p.drawArc(spin.adjusted(1, 1, -1, -1), -start, 270 * 16);
    p.setPen(ink);
    x += spinnerSpace;
  }
  p.drawText(QRectF(x, r.top(), width - spinnerSpace + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, label);
}

}  // namespace zelmora::ui
