/*
 * Draws the icons from strokes and shapes, and keeps the results as pixmaps. IconView and makeIcon
 * ask iconPixmap, which on a cache miss has glyphPixmap prepare a transparent image for paintIcon
 * to draw on. paintIcon works in design units between the save in enterGlyphSquare and its own
 * restore at the end. Some icons cut their details out by clearing pixels, which is why they need
 * an image of their own before they reach a widget.
 */
#include "components/icons.h"

#include "components/glyph_strokes.h"
#include "components/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QtMath>

namespace zelmora::ui {

namespace {

// Every icon is drawn in a 24 x 24 design square.
QPainterPath cloudPath() {
  QPainterPath p;
  p.moveTo(6.5, 19);
  // arcTo takes whole degrees, counter-clockwise when positive, and joins the current point to the
  // arc's start with a line. This lobe runs from its bottom at (6, 19) round the left to its top
  // at (6, 10); the last lobe ends at the same y of 19, so closing the path draws the flat base.
  p.arcTo(QRectF(1.5, 10, 9, 9), 270, -180);
  p.arcTo(QRectF(4.5, 4, 12, 12), 160, -150);
  p.arcTo(QRectF(14, 9.5, 9, 9.5), 100, -190);
  p.closeSubpath();
  return p;
}

void drawRouter(QPainter& p, const QColor& c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawRoundedRect(QRectF(3, 13, 18, 7), 1.5, 1.5);
  p.drawRect(QRectF(15.5, 6.5, 1.6, 6.5));
  p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  // drawArc counts in sixteenths of a degree, unlike arcTo. Both waves span 30 to 150 degrees and
  // are centred on x = 16.3, the middle of the antenna.
  p.drawArc(QRectF(12.8, 3.2, 7, 7), 30 * 16, 120 * 16);
  p.drawArc(QRectF(10.8, 1.0, 11, 11), 30 * 16, 120 * 16);
  // Port lights cut out of the body.
  p.setCompositionMode(QPainter::CompositionMode_Clear);
  p.setPen(Qt::NoPen);
  p.setBrush(theme::black);
  for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(6.5 + 3.2 * i, 16.5), 1.0, 1.0);
}

// Fills with the brush the caller has set. The hole is subtracted from the path itself, so nothing
// has to be cleared afterwards.
void drawGear(QPainter& p) {
  QPainterPath gear;
  const QPointF c(12, 12);
  const int teeth = 8;
  for (int i = 0; i < teeth * 2; ++i) {
    // Sixteen sections, 22.5 degrees apart, alternate between tooth and gap, each reaching 9.375
    // degrees to either side of its middle. Tooth 0 ends at 9.375 and the next gap starts at
    // 13.125; the line across those 3.75 degrees is the tooth's slanted flank.
    const qreal a0 = (i * M_PI) / teeth - M_PI / (teeth * 2.4);
    const qreal a1 = (i * M_PI) / teeth + M_PI / (teeth * 2.4);
    const qreal r = (i % 2 == 0) ? 10.5 : 8.2;
    const QPointF p0 = c + QPointF(r * qCos(a0), r * qSin(a0));
    const QPointF p1 = c + QPointF(r * qCos(a1), r * qSin(a1));
    if (i == 0)
      gear.moveTo(p0);
    else
      gear.lineTo(p0);
    gear.lineTo(p1);
  }
  gear.closeSubpath();
  QPainterPath hole;
  hole.addEllipse(c, 3.4, 3.4);
  p.setPen(Qt::NoPen);
  p.drawPath(gear.subtracted(hole));
}

}  // namespace

// Leaves the painter saved, moved and scaled, so each call must be paired with a restore() by the
// caller. A box of 48 x 36 gives a square of side 36 starting 6 from its left edge, at a scale of
// 1.5.
void enterGlyphSquare(QPainter& painter, const QRectF& box) {
  const QRectF square = glyphSquareIn(box);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(square.left(), square.top());
  painter.scale(square.width() / 24.0, square.width() / 24.0);
}

// The image holds device pixels while paint is given logical ones: size 24 at a ratio of 2 makes
// 48 x 48 pixels, and the box is still 24 x 24.
QPixmap glyphPixmap(int size, qreal devicePixelRatio, const std::function<void(QPainter&, const QRectF&)>& paint) {
  QImage image(QSize(size, size) * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(devicePixelRatio);
  image.fill(theme::transparent);
  {
    // The inner scope ends the painter before the image is turned into a pixmap.
    QPainter p(&image);
    paint(p, QRectF(0, 0, size, size));
  }
  return QPixmap::fromImage(image);
}

// The brush and the round 2-unit pen set first are only defaults: outlined icons drop the brush,
// and solid ones drop the pen so that the shape does not grow by half a stroke. Icons that use
// CompositionMode_Clear make pixels transparent whatever was there, so on a shared surface they
// would also wipe out the background; draw them on a transparent image.
void paintIcon(QPainter& painter, Icon icon, const QRectF& box, const QColor& color) {
  enterGlyphSquare(painter, box);
  painter.setBrush(color);
  painter.setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  switch (icon) {
    case Icon::Router:
      drawRouter(painter, color);
      break;
    case Icon::CloudDone: {
      const QPainterPath cloud = cloudPath();
      painter.setPen(Qt::NoPen);
      painter.drawPath(cloud);
      painter.setCompositionMode(QPainter::CompositionMode_Clear);
      // In Clear mode the pen's colour does not matter, only the area it covers.
      painter.setPen(QPen(theme::black, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      painter.setBrush(Qt::NoBrush);
      painter.drawPolyline(QPolygonF({QPointF(8.5, 13.5), QPointF(11, 16), QPointF(15.8, 11)}));
      break;
    }
    case Icon::CloudOff: {
      painter.setPen(Qt::NoPen);
      painter.drawPath(cloudPath());
      painter.setCompositionMode(QPainter::CompositionMode_Clear);
      // The slash is cut 3.6 wide and then drawn 1.8 wide, which leaves a clear gap of 0.9 on each
      // side of it. The mode must go back to SourceOver in between, or the second line would erase
      // too.
      painter.setPen(QPen(theme::black, 3.6, Qt::SolidLine, Qt::RoundCap));
      painter.drawLine(QPointF(3, 3), QPointF(21, 21));
      painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
      painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap));
      painter.drawLine(QPointF(3, 3), QPointF(21, 21));
      break;
    }
    case Icon::Settings:
      drawGear(painter);
      break;
    case Icon::WifiOff: {
      painter.setBrush(Qt::NoBrush);
      for (int i = 0; i < 3; ++i) {
        // Radii of 3.5, 7.5 and 11.5 round the dot at (12, 19), each arc spanning the upper 45 to
        // 135 degrees.
        const qreal r = 3.5 + i * 4.0;
        painter.drawArc(QRectF(12 - r, 19 - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
      }
      painter.setPen(Qt::NoPen);
      painter.setBrush(color);
      painter.drawEllipse(QPointF(12, 19), 1.6, 1.6);
      painter.setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap));
      painter.drawLine(QPointF(3.5, 3.5), QPointF(20.5, 20.5));
      break;
    }
    case Icon::Sync: {
      painter.setBrush(Qt::NoBrush);
      // The arcs run 30 to 180 and 210 to 360 degrees, so they end at (4.5, 12) and (19.5, 12),
      // where the tips of the two arrowheads sit.
      painter.drawArc(QRectF(4.5, 4.5, 15, 15), 30 * 16, 150 * 16);
      painter.drawArc(QRectF(4.5, 4.5, 15, 15), 210 * 16, 150 * 16);
      painter.setPen(Qt::NoPen);
      painter.setBrush(color);
      painter.drawPolygon(QPolygonF({QPointF(4.5, 12), QPointF(1.5, 8.5), QPointF(7.5, 8.5)}));
      painter.drawPolygon(QPolygonF({QPointF(19.5, 12), QPointF(16.5, 15.5), QPointF(22.5, 15.5)}));
      break;
    }
    case Icon::AutoMode: {
      // The sync arrows round a letter A.
      painter.setBrush(Qt::NoBrush);
      painter.drawArc(QRectF(3, 3, 18, 18), 40 * 16, 140 * 16);
      painter.drawArc(QRectF(3, 3, 18, 18), 220 * 16, 140 * 16);
      drawGlyphStrokes(painter, {{9, 16.5, 12, 7.5}, {12, 7.5, 15, 16.5}, {10.2, 13.2, 13.8, 13.2}});
      painter.setPen(Qt::NoPen);
      painter.setBrush(color);
      painter.drawPolygon(QPolygonF({QPointF(3, 12), QPointF(0.5, 8.5), QPointF(5.5, 8.5)}));
      painter.drawPolygon(QPolygonF({QPointF(21, 12), QPointF(18.5, 15.5), QPointF(23.5, 15.5)}));
      break;
    }
    case Icon::CheckCircle: {
      painter.setPen(Qt::NoPen);
      painter.drawEllipse(QPointF(12, 12), 10, 10);
      painter.setCompositionMode(QPainter::CompositionMode_Clear);
      painter.setPen(QPen(theme::black, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      painter.setBrush(Qt::NoBrush);
      painter.drawPolyline(QPolygonF({QPointF(7, 12.5), QPointF(10.5, 16), QPointF(17, 9)}));
      break;
    }
    case Icon::Close:
      drawGlyphStrokes(painter, {{6, 6, 18, 18}, {18, 6, 6, 18}});
      break;
    case Icon::Mail:
      painter.setBrush(Qt::NoBrush);
      painter.drawRoundedRect(QRectF(3, 5.5, 18, 13), 1.5, 1.5);
      painter.drawPolyline(QPolygonF({QPointF(3.5, 6.5), QPointF(12, 13), QPointF(20.5, 6.5)}));
      break;
    case Icon::Logout:
      painter.setBrush(Qt::NoBrush);
      painter.drawPolyline(QPolygonF({QPointF(11, 4), QPointF(4, 4), QPointF(4, 20), QPointF(11, 20)}));
      painter.drawLine(QPointF(9, 12), QPointF(20, 12));
      painter.drawPolyline(QPolygonF({QPointF(16, 8), QPointF(20, 12), QPointF(16, 16)}));
      break;
    case Icon::Backspace: {
      const QPainterPath body = glyphPath({{8, 5}, {21, 5}, {21, 19}, {8, 19}, {2, 12}}, true);
      painter.setBrush(Qt::NoBrush);
      painter.drawPath(body);
      drawGlyphStrokes(painter, {{11, 9, 17, 15}, {17, 9, 11, 15}});
      break;
    }
    case Icon::PhoneUpright:
      painter.setBrush(Qt::NoBrush);
      painter.drawRoundedRect(QRectF(6.5, 2.5, 11, 19), 2, 2);
      painter.drawLine(QPointF(10.5, 18.5), QPointF(13.5, 18.5));
      break;
    case Icon::GraphCircle:
      painter.setBrush(Qt::NoBrush);
      painter.drawEllipse(QPointF(12, 12), 9.5, 9.5);
      painter.drawPolyline(QPolygonF({QPointF(6.5, 15), QPointF(10, 11), QPointF(13, 13.5), QPointF(17.5, 8.5)}));
      break;
    case Icon::RoomService:
      painter.setBrush(Qt::NoBrush);
      painter.drawArc(QRectF(4, 7, 16, 16), 0, 180 * 16);
      drawGlyphStrokes(painter, {{2.5, 18, 21.5, 18}, {12, 7, 12, 5}, {10, 5, 14, 5}});
      break;
    case Icon::Calendar:
      painter.setBrush(Qt::NoBrush);
      painter.drawRoundedRect(QRectF(3.5, 5, 17, 15.5), 1.5, 1.5);
      drawGlyphStrokes(painter, {{3.5, 9.5, 20.5, 9.5}, {8, 3, 8, 6.5}, {16, 3, 16, 6.5}});
      break;
    case Icon::PointOfSale:
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(QRectF(7, 2.5, 10, 6));
      painter.drawRoundedRect(QRectF(3.5, 11, 17, 10), 1.5, 1.5);
      drawGlyphStrokes(painter, {{12, 8.5, 12, 11}, {7, 15, 9, 15}, {11, 15, 13, 15}, {15, 15, 17, 15}});
      break;
    case Icon::Document:
      painter.setBrush(Qt::NoBrush);
      painter.drawPolygon(QPolygonF({QPointF(5.5, 2.5), QPointF(14.5, 2.5), QPointF(18.5, 6.5), QPointF(18.5, 21.5),
                                     QPointF(5.5, 21.5)}));
      drawGlyphStrokes(painter, {{8.5, 11, 15.5, 11}, {8.5, 15, 15.5, 15}});
      break;
    case Icon::RoubleCoin:
      painter.setBrush(Qt::NoBrush);
      painter.drawEllipse(QPointF(12, 12), 9.5, 9.5);
      painter.drawLine(QPointF(10, 7), QPointF(10, 17));
      // The right half of an ellipse, from its bottom up to (11.25, 7); the first stroke below
      // joins that end to the stem.
      painter.drawArc(QRectF(7.5, 7, 7.5, 6), -90 * 16, 180 * 16);
      drawGlyphStrokes(painter, {{10, 7, 11.25, 7}, {8, 15, 13.5, 15}});
      break;
    case Icon::CubeBox:
      painter.setBrush(Qt::NoBrush);
      painter.drawPolygon(QPolygonF({QPointF(12, 2.5), QPointF(20.5, 7), QPointF(20.5, 17), QPointF(12, 21.5),
                                     QPointF(3.5, 17), QPointF(3.5, 7)}));
      painter.drawPolyline(QPolygonF({QPointF(3.5, 7), QPointF(12, 11.5), QPointF(20.5, 7)}));
      painter.drawLine(QPointF(12, 11.5), QPointF(12, 21.5));
      break;
  }
  // Closes the save made in enterGlyphSquare and undoes the scale, pen and composition mode
  // together, so a case must leave by break and not by return.
  painter.restore();
}

QPixmap iconPixmap(Icon icon, int size, const QColor& color, qreal devicePixelRatio) {
  // Drawn from its strokes once per kind, size, colour and ratio; the cache is bounded and drops the oldest.
  const QString key = QStringLiteral("zelmora-icon:%1:%2:%3:%4")
                          .arg(int(icon))
                          .arg(size)
                          .arg(color.rgba(), 8, 16, QChar(u'0'))
                          .arg(devicePixelRatio);
  QPixmap pixmap;
  if (QPixmapCache::find(key, &pixmap)) return pixmap;
  pixmap = glyphPixmap(size, devicePixelRatio, [&](QPainter& p, const QRectF& box) { paintIcon(p, icon, box, color); });
  // If the cache does not take the pixmap, it is still returned and is simply drawn again next
  // time.
  QPixmapCache::insert(key, pixmap);
  return pixmap;
}

// The ratio is fixed at 2, so an icon of size 24 carries 48 x 48 pixels.
QIcon makeIcon(Icon icon, int size, const QColor& color) { return QIcon(iconPixmap(icon, size, color, 2.0)); }

IconView::IconView(Icon icon, int size, const QColor& color, QWidget* parent)
    : QWidget(parent), _icon(icon), _size(size), _color(color) {
  setFixedSize(size, size);
}

void IconView::set(Icon icon, const QColor& color) {
  // Setting the same look again costs no repaint.
  if (icon == _icon && color == _color) return;
  _icon = icon;
  _color = color;
  update();
}

void IconView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The ratio is read at each paint, so on a screen of another density the view fetches a pixmap
  // made for it.
  p.drawPixmap(0, 0, iconPixmap(_icon, _size, _color, devicePixelRatioF()));
}

}  // namespace zelmora::ui
