/*
 * Draws the selector's icons as vector strokes, so they follow any size and colour without image
 * files. Coordinates are fractions of a centred square, which the helper inside paintSelectorIcon
 * turns into painter positions. SelectorIconView is a thin fixed-size widget around that function,
 * and other widgets can call it from their own paint code.
 */
#include "screens/product_selector/selector_icons.h"

#include "components/theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace zelmora::ui {

void paintSelectorIcon(QPainter& p, SelectorIcon icon, const QRectF& box, const QColor& color) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // The largest centred square keeps icons undistorted: a 30 by 20 box at the origin gives s = 20
  // with its left edge at 5, so at(0.2, 0.5) is the point (9, 10).
  const double s = std::min(box.width(), box.height());
  const QRectF b(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
  const auto at = [&b, s](double x, double y) { return QPointF(b.left() + x * s, b.top() + y * s); };
  // Strokes scale with the icon but keep a minimum so that small ones stay visible: at size 10 the
  // share is 1.1, and 1.5 is used.
  QPen pen(color, std::max(1.5, s * 0.11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  // QPainter fills even an open path when a brush is set, so outline icons need none.
  p.setBrush(Qt::NoBrush);
  switch (icon) {
    case SelectorIcon::minus:
      p.drawLine(at(0.2, 0.5), at(0.8, 0.5));
      break;
    case SelectorIcon::plus:
      p.drawLine(at(0.2, 0.5), at(0.8, 0.5));
      p.drawLine(at(0.5, 0.2), at(0.5, 0.8));
      break;
    case SelectorIcon::bin: {
      pen.setWidthF(std::max(1.5, s * 0.08));
      // The painter holds its own copy of the pen, so a new width takes effect only when the pen
      // is set again.
      p.setPen(pen);
      p.drawLine(at(0.18, 0.25), at(0.82, 0.25));
      p.drawLine(at(0.4, 0.25), at(0.42, 0.14));
      p.drawLine(at(0.42, 0.14), at(0.58, 0.14));
      p.drawLine(at(0.58, 0.14), at(0.6, 0.25));
      QPainterPath can;
      can.moveTo(at(0.26, 0.3));
      can.lineTo(at(0.31, 0.88));
      can.lineTo(at(0.69, 0.88));
      can.lineTo(at(0.74, 0.3));
      p.drawPath(can);
      p.drawLine(at(0.44, 0.4), at(0.45, 0.78));
      p.drawLine(at(0.56, 0.4), at(0.55, 0.78));
      break;
    }
    case SelectorIcon::check: {
      QPainterPath tick;
      tick.moveTo(at(0.18, 0.52));
      tick.lineTo(at(0.42, 0.75));
      tick.lineTo(at(0.84, 0.28));
      p.drawPath(tick);
      break;
    }
    case SelectorIcon::info: {
      pen.setWidthF(std::max(1.2, s * 0.08));
      p.setPen(pen);
      p.drawEllipse(QRectF(at(0.08, 0.08), at(0.92, 0.92)));
      p.drawLine(at(0.5, 0.45), at(0.5, 0.72));
      // The dot of the "i" is a filled circle without an outline, so its radius is exactly 0.06 of
      // the size.
      p.setBrush(color);
      p.setPen(Qt::NoPen);
      p.drawEllipse(at(0.5, 0.3), s * 0.06, s * 0.06);
      break;
    }
    case SelectorIcon::close:
      p.drawLine(at(0.22, 0.22), at(0.78, 0.78));
      p.drawLine(at(0.78, 0.22), at(0.22, 0.78));
      break;
    case SelectorIcon::chatBubble: {
      pen.setWidthF(std::max(1.2, s * 0.08));
      p.setPen(pen);
      QPainterPath bubble;
      bubble.addRoundedRect(QRectF(at(0.1, 0.15), at(0.9, 0.7)), s * 0.12, s * 0.12);
      p.drawPath(bubble);
      QPainterPath tail;
      // Left open at the top: both ends rest on the bubble's lower edge at 0.7.
      tail.moveTo(at(0.3, 0.7));
      tail.lineTo(at(0.22, 0.88));
      tail.lineTo(at(0.45, 0.7));
      p.drawPath(tail);
      break;
    }
    case SelectorIcon::pencil: {
      pen.setWidthF(std::max(1.2, s * 0.09));
      p.setPen(pen);
      QPainterPath body;
      body.moveTo(at(0.2, 0.8));
      body.lineTo(at(0.25, 0.62));
      body.lineTo(at(0.68, 0.19));
      body.lineTo(at(0.81, 0.32));
      body.lineTo(at(0.38, 0.75));
      body.closeSubpath();
      p.drawPath(body);
      break;
    }
    case SelectorIcon::chevronDown:
    case SelectorIcon::chevronUp: {
      pen.setWidthF(std::max(1.2, s * 0.08));
      p.setPen(pen);
      p.drawEllipse(QRectF(at(0.06, 0.06), at(0.94, 0.94)));
      const bool down = icon == SelectorIcon::chevronDown;
      QPainterPath v;
      // Y grows downwards, so the middle point at 0.62, below the ends at 0.42, makes the arrow
      // point down.
      v.moveTo(at(0.3, down ? 0.42 : 0.58));
      v.lineTo(at(0.5, down ? 0.62 : 0.38));
      v.lineTo(at(0.7, down ? 0.42 : 0.58));
      p.drawPath(v);
      break;
    }
    case SelectorIcon::stopSign: {
      QPainterPath octagon;
      for (int i = 0; i < 8; ++i) {
        // Starting at 22.5 degrees and stepping by 45 puts flat edges at the top, bottom and
        // sides; starting at 0 would stand the shape on a corner.
        const double a = M_PI / 8 + i * M_PI / 4;
        const QPointF pt(b.center().x() + std::cos(a) * s / 2, b.center().y() + std::sin(a) * s / 2);
        if (i == 0)
          octagon.moveTo(pt);
        else
          octagon.lineTo(pt);
      }
      octagon.closeSubpath();
      // Filled without an outline, since a stroke would reach past the corners, which lie on a
      // circle of diameter s.
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      p.drawPath(octagon);
      p.setPen(QPen(theme::white, std::max(1.5, s * 0.12), Qt::SolidLine, Qt::RoundCap));
      p.drawLine(at(0.5, 0.25), at(0.5, 0.56));
      // A point drawn with a round cap shows as a disc as wide as the pen, the dot of the
      // exclamation mark.
      p.drawPoint(at(0.5, 0.74));
      break;
    }
    case SelectorIcon::checkCircle: {
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      p.drawEllipse(b);
      p.setPen(QPen(theme::white, std::max(1.5, s * 0.1), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      // The brush still holds the disc's colour, and the tick would be filled with it.
      p.setBrush(Qt::NoBrush);
      QPainterPath tick;
      tick.moveTo(at(0.27, 0.52));
      tick.lineTo(at(0.44, 0.68));
      tick.lineTo(at(0.74, 0.36));
      p.drawPath(tick);
      break;
    }
  }
  // Pairs with save() at the top, so the caller's pen, brush and render hints come back unchanged.
  // Each case must therefore leave by break, not by return.
  p.restore();
}

SelectorIconView::SelectorIconView(SelectorIcon icon, int size, QColor color, QWidget* parent)
    : QWidget(parent), _icon(icon), _size(size), _color(color) {
  setFixedSize(size, size);
  // Mouse events pass through to the widget underneath, so an icon laid over a button does not
  // swallow its clicks.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SelectorIconView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintSelectorIcon(p, _icon, QRectF(rect()), _color);
}

}  // namespace zelmora::ui
