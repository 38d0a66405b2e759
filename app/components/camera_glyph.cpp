/*
 * Paints a one-colour camera, its shapes given in a 24-unit square and mapped onto the caller's
 * box, straight onto a painter or into a new pixmap.
 */
#include "components/camera_glyph.h"

#include "components/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace zelmora::ui {

void paintCamera(QPainter& p, const QRectF& box, const QColor& colour) {
  p.save();
  p.translate(box.topLeft());
  p.scale(box.width() / 24.0, box.height() / 24.0);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  QPainterPath body;
  body.addRoundedRect(QRectF(2, 6.5, 20, 14), 2.5, 2.5);
  body.addRect(QRectF(8, 4, 8, 3.5));
  QPainterPath lens;
  lens.addEllipse(QPointF(12, 13.5), 4.6, 4.6);
  p.drawPath(body.subtracted(lens));
  p.drawEllipse(QPointF(12, 13.5), 2.8, 2.8);
  p.restore();
}

QPixmap cameraGlyphPixmap(int size, const QColor& colour, qreal devicePixelRatio) {
  // Size 20 at ratio 1.5 allocates 30 × 30 device pixels, while the painter below still works in
  // coordinates from 0 to 20.
  QPixmap pixmap(QSize(size, size) * devicePixelRatio);
  pixmap.setDevicePixelRatio(devicePixelRatio);
  pixmap.fill(theme::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  paintCamera(p, QRectF(0, 0, size, size), colour);
  return pixmap;
}

}  // namespace zelmora::ui
