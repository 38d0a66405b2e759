/*
 * Draws small line icons with QPainter in a fixed 24-unit square, so the same coordinates serve
 * whatever box the caller passes. paintReservationGlyph does the drawing on a borrowed painter and
 * hands it back as it was; ReservationGlyphView wraps it in a fixed-size widget for use in
 * layouts. Code with a paintEvent of its own can call the function directly, as the card's action
 * buttons do.
 */
#include "components/reservations/reservation_glyphs.h"

#include "components/icons.h"

#include <QPainter>
#include <QPainterPath>

namespace zelmora::ui {

void paintReservationGlyph(QPainter& p, ReservationGlyph glyph, const QRectF& box, const QColor& c) {
  // Puts the painter into the glyph square's coordinates. The restore() at the end of this
  // function is the matching half, so a case must break and not return, or the caller's painter
  // keeps this pen and scale.
  enterGlyphSquare(p, box);
  const QPen pen(c, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  // The action button calls in with its fill colour still set as the brush; without this line the
  // closed shapes would be filled with it.
  p.setBrush(Qt::NoBrush);
  switch (glyph) {
    case ReservationGlyph::table:
      p.drawLine(QPointF(3, 9), QPointF(21, 9));
      p.drawLine(QPointF(6, 9), QPointF(5, 20));
      p.drawLine(QPointF(18, 9), QPointF(19, 20));
      p.drawLine(QPointF(8, 13), QPointF(16, 13));
      p.drawEllipse(QRectF(9, 3, 6, 3));
      break;
    case ReservationGlyph::bag:
      p.drawRoundedRect(QRectF(4, 8, 16, 13), 2, 2);
      // Arc angles are in sixteenths of a degree, counterclockwise from three o'clock, so 0 to 180
      // * 16 is the upper half: here the handle, which ends at y = 7.5, just above the body's top
      // edge at 8.
      p.drawArc(QRectF(8, 3, 8, 9), 0, 180 * 16);
      break;
    // The braces give the path its own scope; without them the later case labels would jump over
    // its initialisation, which C++ rejects.
    case ReservationGlyph::pencil: {
      QPainterPath path;
      path.moveTo(4, 20);
      path.lineTo(5, 15.5);
      path.lineTo(15.5, 5);
      path.lineTo(19, 8.5);
      path.lineTo(8.5, 19);
      path.closeSubpath();
      p.drawPath(path);
      p.drawLine(QPointF(13.5, 7), QPointF(17, 10.5));
      break;
    }
    case ReservationGlyph::magnifier:
      p.drawEllipse(QRectF(4, 4, 11, 11));
      p.drawLine(QPointF(13.5, 13.5), QPointF(20, 20));
      break;
    case ReservationGlyph::cross:
      p.drawLine(QPointF(6, 6), QPointF(18, 18));
      p.drawLine(QPointF(18, 6), QPointF(6, 18));
      break;
    case ReservationGlyph::personOff:
      p.drawEllipse(QRectF(8, 3, 8, 8));
      p.drawArc(QRectF(4, 13, 16, 14), 0, 180 * 16);
      p.drawLine(QPointF(3, 3), QPointF(21, 21));
      break;
    case ReservationGlyph::phone: {
      QPainterPath path;
      path.moveTo(7, 3.5);
      path.lineTo(10, 8);
      path.lineTo(8, 10.5);
      path.cubicTo(9.5, 13.5, 11, 15, 13.5, 16);
      path.lineTo(16, 14);
      path.lineTo(20.5, 17);
      path.lineTo(18.5, 20.5);
      path.cubicTo(10, 20, 4, 14, 3.5, 5.5);
      path.closeSubpath();
      p.drawPath(path);
      break;
    }
    case ReservationGlyph::guests:
      p.drawEllipse(QRectF(5, 4, 6, 6));
      p.drawArc(QRectF(2, 12, 12, 12), 0, 180 * 16);
      p.drawEllipse(QRectF(14, 5, 5, 5));
      p.drawArc(QRectF(13, 12.5, 9, 10), 0, 180 * 16);
      break;
    case ReservationGlyph::venue:
      p.drawLine(QPointF(3, 10), QPointF(21, 10));
      p.drawLine(QPointF(5, 4), QPointF(19, 4));
      p.drawLine(QPointF(5, 4), QPointF(3, 10));
      p.drawLine(QPointF(19, 4), QPointF(21, 10));
      p.drawRect(QRectF(5, 10, 14, 10));
      p.drawRect(QRectF(10, 14, 4, 6));
      break;
    case ReservationGlyph::receipt: {
      QPainterPath path;
      path.moveTo(5, 3);
      path.lineTo(19, 3);
      path.lineTo(19, 21);
      path.lineTo(16.5, 19.5);
      path.lineTo(14, 21);
      path.lineTo(12, 19.5);
      path.lineTo(10, 21);
      path.lineTo(7.5, 19.5);
      path.lineTo(5, 21);
      path.closeSubpath();
      p.drawPath(path);
      p.drawLine(QPointF(8.5, 8), QPointF(15.5, 8));
      p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
      break;
    }
    case ReservationGlyph::wallet:
      p.drawRoundedRect(QRectF(3, 6, 18, 14), 2.5, 2.5);
      p.drawLine(QPointF(5, 6), QPointF(16, 3));
      p.drawRoundedRect(QRectF(14, 11, 7, 5), 1.5, 1.5);
      break;
    case ReservationGlyph::history:
      // Starts at 200 degrees and runs 320 degrees clockwise (the negative span) to 240, leaving a
      // gap of 40 degrees at the lower left.
      p.drawArc(QRectF(3, 3, 18, 18), 200 * 16, -320 * 16);
      p.drawLine(QPointF(12, 7), QPointF(12, 12));
      p.drawLine(QPointF(12, 12), QPointF(15.5, 14.5));
      p.drawLine(QPointF(3.5, 6), QPointF(4, 10));
      p.drawLine(QPointF(4, 10), QPointF(8, 9.5));
      break;
    case ReservationGlyph::pointOfSale:
      p.drawRect(QRectF(4, 12, 16, 9));
      p.drawRect(QRectF(7, 3, 10, 6));
      p.drawLine(QPointF(12, 9), QPointF(12, 12));
      p.drawLine(QPointF(7, 16), QPointF(9, 16));
      p.drawLine(QPointF(11, 16), QPointF(13, 16));
      p.drawLine(QPointF(15, 16), QPointF(17, 16));
      break;
    case ReservationGlyph::chevronDown:
      p.drawLine(QPointF(6, 9), QPointF(12, 15));
      p.drawLine(QPointF(12, 15), QPointF(18, 9));
      break;
    case ReservationGlyph::chevronUp:
      p.drawLine(QPointF(6, 15), QPointF(12, 9));
      p.drawLine(QPointF(12, 9), QPointF(18, 15));
      break;
  }
  p.restore();
}

ReservationGlyphView::ReservationGlyphView(ReservationGlyph glyph, int size, QColor color, QWidget* parent)
    : QWidget(parent), _glyph(glyph), _size(size), _color(std::move(color)) {
  setFixedSize(size, size);
  // Clicks pass through to the widget underneath, so a glyph laid over something clickable does
  // not swallow them.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ReservationGlyphView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintReservationGlyph(p, _glyph, QRectF(rect()), _color);
}

}  // namespace zelmora::ui
