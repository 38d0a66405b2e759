/*
 * Draws the floor plan's icons as filled vector shapes in a single colour. Every coordinate is a
 * fraction of the square's side s, so an icon keeps its proportions at any size. Inner details are
 * cut out of the paths with subtracted(), which lets the background show through them.
 * floorPlanIconPixmap() runs the same painter code into a pixmap.
 */
#include "screens/orders/floor_plan_icons.h"

#include "components/icons.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace zelmora::ui {

void paintFloorPlanIcon(QPainter& p, FloorPlanIcon icon, const QRectF& box, const QColor& color) {
  // The largest centred square in the box: a 40 by 24 box at the origin gives s = 24 and a left
  // edge of 20 - 12 = 8, so nothing is stretched.
  const double s = std::min(box.width(), box.height());
  const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
  // Paired with restore() at the end, so the caller's pen, brush and render hints survive.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  switch (icon) {
    case FloorPlanIcon::person: {
      p.drawEllipse(QRectF(r.left() + s * 0.32, r.top() + s * 0.08, s * 0.36, s * 0.36));
      QPainterPath body;
      body.moveTo(r.left() + s * 0.14, r.bottom() - s * 0.06);
      // The control points lie at 0.5 s but the curve only rises to 0.25 * 0.94 + 0.75 * 0.5 =
      // 0.61 s, which leaves a gap below the head, whose bottom is at 0.44 s.
      body.cubicTo(r.left() + s * 0.14, r.top() + s * 0.5, r.right() - s * 0.14, r.top() + s * 0.5,
                   r.right() - s * 0.14, r.bottom() - s * 0.06);
      body.closeSubpath();
      p.drawPath(body);
      break;
    }
    case FloorPlanIcon::warning: {
      QPainterPath tri;
      tri.moveTo(r.center().x(), r.top() + s * 0.06);
      tri.lineTo(r.right() - s * 0.02, r.bottom() - s * 0.08);
      tri.lineTo(r.left() + s * 0.02, r.bottom() - s * 0.08);
      tri.closeSubpath();
      QPainterPath mark;
      mark.addRect(QRectF(r.center().x() - s * 0.05, r.top() + s * 0.36, s * 0.1, s * 0.28));
      mark.addEllipse(QRectF(r.center().x() - s * 0.06, r.top() + s * 0.7, s * 0.12, s * 0.12));
      p.drawPath(tri.subtracted(mark));
      break;
    }
    case FloorPlanIcon::calendar: {
      QPainterPath page;
      page.addRoundedRect(QRectF(r.left() + s * 0.1, r.top() + s * 0.18, s * 0.8, s * 0.72), s * 0.1, s * 0.1);
      QPainterPath holes;
      holes.addRect(QRectF(r.left() + s * 0.2, r.top() + s * 0.42, s * 0.6, s * 0.38));
      p.drawPath(page.subtracted(holes));
      p.drawRect(QRectF(r.left() + s * 0.26, r.top() + s * 0.06, s * 0.1, s * 0.2));
      p.drawRect(QRectF(r.right() - s * 0.36, r.top() + s * 0.06, s * 0.1, s * 0.2));
      // Drawn after the page, since it sits inside the window cut out above and would otherwise be
      // removed with it.
      p.drawRect(QRectF(r.left() + s * 0.28, r.top() + s * 0.5, s * 0.16, s * 0.12));
      break;
    }
    case FloorPlanIcon::bin: {
      p.drawRect(QRectF(r.left() + s * 0.16, r.top() + s * 0.16, s * 0.68, s * 0.09));
      p.drawRect(QRectF(r.left() + s * 0.38, r.top() + s * 0.08, s * 0.24, s * 0.1));
      QPainterPath can;
      can.moveTo(r.left() + s * 0.24, r.top() + s * 0.3);
      can.lineTo(r.right() - s * 0.24, r.top() + s * 0.3);
      can.lineTo(r.right() - s * 0.29, r.bottom() - s * 0.06);
      can.lineTo(r.left() + s * 0.29, r.bottom() - s * 0.06);
      can.closeSubpath();
      QPainterPath slots;
      // Slots 0.06 s wide with gaps of 0.04 s; they run from 0.37 s to 0.63 s, centred on the can.
      for (double x : {0.37, 0.47, 0.57})
        slots.addRect(QRectF(r.left() + s * x, r.top() + s * 0.38, s * 0.06, s * 0.44));
      p.drawPath(can.subtracted(slots));
      break;
    }
    case FloorPlanIcon::verticalDots:
      // With a radius of 0.1 s the dots cover 0.1 to 0.3, 0.4 to 0.6 and 0.7 to 0.9 of the height,
      // leaving equal gaps.
      for (double y : {0.2, 0.5, 0.8})
        p.drawEllipse(QPointF(r.center().x(), r.top() + s * y), s * 0.1, s * 0.1);
      break;
    case FloorPlanIcon::textBubble: {
      QPainterPath bubble;
      bubble.addRoundedRect(QRectF(r.left() + s * 0.08, r.top() + s * 0.12, s * 0.84, s * 0.6), s * 0.12, s * 0.12);
      QPainterPath tail;
      // The tail starts at 0.68 s, inside the bubble that ends at 0.72 s, so united() joins both
      // into one outline without a seam.
      tail.moveTo(r.left() + s * 0.24, r.top() + s * 0.68);
      tail.lineTo(r.left() + s * 0.24, r.bottom() - s * 0.08);
      tail.lineTo(r.left() + s * 0.44, r.top() + s * 0.68);
      tail.closeSubpath();
      QPainterPath lines;
      lines.addRect(QRectF(r.left() + s * 0.22, r.top() + s * 0.3, s * 0.56, s * 0.07));
      lines.addRect(QRectF(r.left() + s * 0.22, r.top() + s * 0.46, s * 0.4, s * 0.07));
      p.drawPath(bubble.united(tail).subtracted(lines));
      break;
    }
  }
  p.restore();
}

QPixmap floorPlanIconPixmap(FloorPlanIcon icon, int size, const QColor& color, qreal devicePixelRatio) {
  // The lambda holds icon and color by reference, so it is valid only until this call returns.
  return glyphPixmap(size, devicePixelRatio,
                     [&](QPainter& p, const QRectF& box) { paintFloorPlanIcon(p, icon, box, color); });
}

}  // namespace zelmora::ui
