/*
 * Draws small status pictures as vector shapes in fixed 24-unit coordinates, and a widget of fixed
 * size shows one of them. The widget's paint event turns on antialiasing and scales the painter
 * before it hands over, so the shapes need not know the real size. Pens and brushes are set again
 * for each glyph, so no case depends on what another one left behind.
 */
#include "screens/inventories/inventory_icons.h"

#include "components/theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace zelmora::ui {

namespace {

void paintGlyph(QPainter& p, InventoryGlyph glyph, const QColor& color) {
  const QPen line(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  switch (glyph) {
    case InventoryGlyph::CheckCircle: {
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      p.drawEllipse(QRectF(2, 2, 20, 20));
      p.setPen(QPen(theme::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(Qt::NoBrush);
      p.drawPolyline(QPolygonF({QPointF(7.5, 12.3), QPointF(10.6, 15.4), QPointF(16.6, 9)}));
      break;
    }
    case InventoryGlyph::Speedometer: {
      p.setPen(line);
      p.setBrush(Qt::NoBrush);
      // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
      // Starting at 200 degrees and sweeping -220 runs clockwise over the top to -20, which leaves
      // the dial open at the bottom.
      p.drawArc(QRectF(2.5, 4, 19, 19), 200 * 16, -220 * 16);
      for (int i = 0; i <= 4; ++i) {
        // The five ticks fall at 200, 145, 90, 35 and -20 degrees, so the outer two match the
        // arc's ends. The sine is negated because y grows downwards: for i = 2 the tick runs from
        // (12, 6.5) up to (12, 4.9).
        const double a = (200 - i * 55) * M_PI / 180;
        const QPointF c(12, 13.5);
        p.drawLine(c + QPointF(std::cos(a) * 7, -std::sin(a) * 7), c + QPointF(std::cos(a) * 8.6, -std::sin(a) * 8.6));
      }
      p.drawLine(QPointF(12, 13.5), QPointF(16, 9));
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      p.drawEllipse(QPointF(12, 13.5), 2, 2);
      break;
    }
    case InventoryGlyph::Rocket: {
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      QPainterPath body;
      body.moveTo(19.5, 4.5);
      body.cubicTo(14, 4.5, 9.5, 8, 8, 13);
      body.lineTo(11, 16);
      body.cubicTo(16, 14.5, 19.5, 10, 19.5, 4.5);
      p.drawPath(body);
      QPainterPath left;
      left.moveTo(8.6, 10.2);
      left.lineTo(4.5, 10.5);
      left.lineTo(3.5, 13);
      left.lineTo(7.4, 13.6);
      p.drawPath(left);
      QPainterPath right;
      right.moveTo(13.8, 15.4);
      right.lineTo(13.5, 19.5);
      right.lineTo(11, 20.5);
      right.lineTo(10.4, 16.6);
      p.drawPath(right);
      p.setBrush(theme::white);
      p.drawEllipse(QPointF(15, 9), 1.6, 1.6);
      p.setPen(line);
      p.drawLine(QPointF(7, 17), QPointF(4, 20));
      break;
    }
    case InventoryGlyph::UpDownArrows: {
      p.setPen(line);
      p.setBrush(Qt::NoBrush);
      p.drawLine(QPointF(8, 19), QPointF(8, 5));
      p.drawPolyline(QPolygonF({QPointF(4.5, 8.5), QPointF(8, 5), QPointF(11.5, 8.5)}));
      p.drawLine(QPointF(16, 5), QPointF(16, 19));
      p.drawPolyline(QPolygonF({QPointF(12.5, 15.5), QPointF(16, 19), QPointF(19.5, 15.5)}));
      break;
    }
  }
}

}  // namespace

InventoryGlyphView::InventoryGlyphView(InventoryGlyph glyph, int size, const QColor& color, QWidget* parent)
    : QWidget(parent), _glyph(glyph), _size(size), _color(color) {
  setFixedSize(size, size);
  // Clicks pass through to the widget beneath, so a glyph laid inside a button does not swallow
  // the press.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void InventoryGlyphView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Pen widths scale too: at size 26 the factor is about 1.08 and a 2-unit line becomes about 2.17
  // pixels wide.
  const double scale = double(_size) / 24.0;
  p.scale(scale, scale);
  paintGlyph(p, _glyph, _color);
}

}  // namespace zelmora::ui
