#include "components/order_item/order_card_marks.h"

#include "components/glyph_strokes.h"
#include "components/kitchen_item/kitchen_card_paint.h"
#include "components/order_item/order_card_theme.h"
#include "components/theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace zelmora::ui {

namespace {

// The mark's 24-unit square in its box, the painter set to stroke in `color` until the mark is done.
class OrderMarkSquare {
 public:
  OrderMarkSquare(QPainter& p, const QRectF& box, const QColor& color) : sq(glyphSquareIn(box)), u(sq.width() / 24.0), _p(p) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
  }
  ~OrderMarkSquare() { _p.restore(); }
  OrderMarkSquare(const OrderMarkSquare&) = delete;
  OrderMarkSquare& operator=(const OrderMarkSquare&) = delete;

  QPointF operator()(double x, double y) const { return {sq.left() + u * x, sq.top() + u * y}; }
  QRectF rect(double x, double y, double w, double h) const { return {sq.left() + u * x, sq.top() + u * y, u * w, u * h}; }

  const QRectF sq;
  const double u;

 private:
  QPainter& _p;
};

void paintOrderPencil(QPainter& p, const OrderMarkSquare& at) {
  p.drawPath(glyphPath(at, {{4, 20}, {5, 15.5}, {15.5, 5}, {19, 8.5}, {8.5, 19}}, true));
  p.drawLine(at(13, 7.5), at(16.5, 11));
}

// Two brain halves with their folds.
void paintOrderAssistant(QPainter& p, const OrderMarkSquare& at) {
  QPainterPath left;
  left.moveTo(at(11.5, 4));
  left.cubicTo(at(8, 3), at(5, 5), at(5.5, 8));
  left.cubicTo(at(2.5, 9), at(2.5, 14), at(5, 15));
  left.cubicTo(at(4.5, 18.5), at(8, 21), at(11.5, 19.5));
  left.closeSubpath();
  QPainterPath right;
  right.moveTo(at(12.5, 4));
  right.cubicTo(at(16, 3), at(19, 5), at(18.5, 8));
  right.cubicTo(at(21.5, 9), at(21.5, 14), at(19, 15));
  right.cubicTo(at(19.5, 18.5), at(16, 21), at(12.5, 19.5));
  right.closeSubpath();
  p.drawPath(left);
  p.drawPath(right);
  p.drawLine(at(8, 9), at(10, 10.5));
  p.drawLine(at(7.5, 14), at(10, 13));
  p.drawLine(at(16, 9), at(14, 10.5));
  p.drawLine(at(16.5, 14), at(14, 13));
}

// "</>" in a rounded window: another party's API.
void paintOrderThirdParty(QPainter& p, const OrderMarkSquare& at) {
  p.drawRoundedRect(at.rect(2, 4, 20, 16), 2.5 * at.u, 2.5 * at.u);
  p.drawPolyline(QPolygonF({at(9, 9), at(6, 12), at(9, 15)}));
  p.drawPolyline(QPolygonF({at(15, 9), at(18, 12), at(15, 15)}));
  p.drawLine(at(13, 8.5), at(11, 15.5));
}

void paintOrderGlobe(QPainter& p, const OrderMarkSquare& at) {
  p.drawEllipse(at.rect(3, 3, 18, 18));
  p.drawEllipse(at.rect(8, 3, 8, 18));
  p.drawLine(at(3.5, 9), at(20.5, 9));
  p.drawLine(at(3.5, 15), at(20.5, 15));
}

// A standing kiosk screen with a finger on it.
void paintOrderKiosk(QPainter& p, const OrderMarkSquare& at) {
  p.drawRoundedRect(at.rect(5, 2, 14, 15), 2 * at.u, 2 * at.u);
  p.drawLine(at(12, 17), at(12, 21));
  p.drawLine(at(8, 21.5), at(16, 21.5));
  p.drawEllipse(at(12, 10), 2.5 * at.u, 2.5 * at.u);
}

void paintOrderPhone(QPainter& p, const OrderMarkSquare& at) {
  p.drawRoundedRect(at.rect(6.5, 2, 11, 20), 2.5 * at.u, 2.5 * at.u);
  p.drawLine(at(10.5, 18.5), at(13.5, 18.5));
}

// A rounded yellow tile with a dark "Е" shaped as a plate and a fork: the
// marketplace that places orders for delivery.
void paintOrderYandexEats(QPainter& p, const OrderMarkSquare& at) {
  p.setPen(Qt::NoPen);
  p.setBrush(order_card_theme::yandexYellow);
  p.drawRoundedRect(at.rect(1, 1, 22, 22), 6 * at.u, 6 * at.u);
  p.setBrush(theme::darkText);
  QFont f = theme::font(int(std::max(1.0, 11 * at.u)), QFont::Black);
  p.setFont(f);
  p.setPen(theme::darkText);
  p.drawText(at.rect(1, 1, 22, 22), Qt::AlignCenter, QStringLiteral("YE"));
}

// A green speech bubble with a white box: the other delivery marketplace.
void paintOrderDeliveryClub(QPainter& p, const OrderMarkSquare& at) {
  p.setPen(Qt::NoPen);
  p.setBrush(order_card_theme::paidGreen);
  p.drawRoundedRect(at.rect(1, 1, 22, 22), 6 * at.u, 6 * at.u);
  p.setPen(QPen(theme::white, 2 * at.u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(glyphPath(at, {{6, 9}, {12, 6}, {18, 9}, {18, 16}, {12, 19}, {6, 16}}, true));
  p.drawPolyline(QPolygonF({at(6, 9), at(12, 12), at(18, 9)}));
  p.drawLine(at(12, 12), at(12, 19));
}

void paintOrderCard(QPainter& p, const OrderMarkSquare& at) {
  p.drawRoundedRect(at.rect(2, 5, 20, 14), 2 * at.u, 2 * at.u);
  p.drawLine(at(2, 10), at(22, 10));
  p.drawLine(at(5.5, 15), at(10, 15));
}

void paintOrderCash(QPainter& p, const OrderMarkSquare& at) {
  p.drawRoundedRect(at.rect(2, 6, 20, 12), 1.5 * at.u, 1.5 * at.u);
  p.drawEllipse(at(12, 12), 3 * at.u, 3 * at.u);
  p.drawLine(at(5, 9), at(5, 9.2));
  p.drawLine(at(19, 15), at(19, 15.2));
}

void paintOrderComment(QPainter& p, const OrderMarkSquare& at) {
  p.drawPath(glyphPath(at, {{3, 5}, {21, 5}, {21, 16}, {11, 16}, {6, 20}, {6, 16}, {3, 16}}, true));
}

void paintOrderTicket(QPainter& p, const OrderMarkSquare& at) {
  QPainterPath t;
  t.moveTo(at(2, 6));
  t.lineTo(at(22, 6));
  t.lineTo(at(22, 10));
  t.arcTo(at.rect(20, 10, 4, 4), 90, 180);
  t.lineTo(at(22, 18));
  t.lineTo(at(2, 18));
  t.lineTo(at(2, 14));
  t.arcTo(at.rect(0, 10, 4, 4), 270, 180);
  t.closeSubpath();
  p.drawPath(t);
  QPen dashed = p.pen();
  dashed.setStyle(Qt::DotLine);
  p.setPen(dashed);
  p.drawLine(at(15, 7.5), at(15, 16.5));
}

void paintOrderPlace(QPainter& p, const OrderMarkSquare& at) {
  QPainterPath pin;
  pin.moveTo(at(12, 22));
  pin.cubicTo(at(6, 15), at(5, 12), at(5, 9.5));
  pin.arcTo(at.rect(5, 2.5, 14, 14), 180, -180);
  pin.cubicTo(at(19, 12), at(18, 15), at(12, 22));
  p.drawPath(pin);
  p.drawEllipse(at(12, 9.5), 2.5 * at.u, 2.5 * at.u);
}

// A turn-right arrow.
void paintOrderRoute(QPainter& p, const OrderMarkSquare& at) {
  p.drawPath(glyphPath(at, {{12, 2}, {22, 12}, {12, 22}, {2, 12}}, true));
  p.drawPolyline(QPolygonF({at(9, 16), at(9, 11), at(15, 11)}));
  p.drawPolyline(QPolygonF({at(13, 8.5), at(15.5, 11), at(13, 13.5)}));
}

void paintOrderStopwatch(QPainter& p, const OrderMarkSquare& at) {
  p.drawEllipse(at.rect(4, 5, 16, 16));
  p.drawLine(at(10, 2), at(14, 2));
  p.drawLine(at(12, 2), at(12, 5));
  p.drawLine(at(12, 13), at(15, 10));
  p.drawLine(at(18.5, 6), at(20, 4.5));
}

void paintOrderCutlery(QPainter& p, const OrderMarkSquare& at) {
  // Fork.
  p.drawLine(at(7, 2), at(7, 22));
  p.drawLine(at(4, 2), at(4, 7));
  p.drawLine(at(10, 2), at(10, 7));
  p.drawArc(at.rect(4, 3, 6, 8), 180 * 16, 180 * 16);
  // Knife.
  QPainterPath knife;
  knife.moveTo(at(17, 22));
  knife.lineTo(at(17, 2));
  knife.cubicTo(at(21, 5), at(21, 11), at(17, 13));
  p.drawPath(knife);
}

}  // namespace

void paintOrderMark(QPainter& p, OrderMark mark, const QRectF& box, const QColor& color) {
  switch (mark) {
    case OrderMark::delivery:
    case OrderMark::car:
      kitchen_card::paintTypeIcon(p, 2, box, color);
      return;
    case OrderMark::takeaway:
      kitchen_card::paintTypeIcon(p, 1, box, color);
      return;
    case OrderMark::onSite:
      kitchen_card::paintTypeIcon(p, 0, box, color);
      return;
    case OrderMark::clock:
      kitchen_card::paintClockIcon(p, box, color);
      return;
    default:
      break;
  }
  const OrderMarkSquare at(p, box, color);
  switch (mark) {
    case OrderMark::pencil: paintOrderPencil(p, at); break;
    case OrderMark::assistant: paintOrderAssistant(p, at); break;
    case OrderMark::thirdParty: paintOrderThirdParty(p, at); break;
    case OrderMark::web: paintOrderGlobe(p, at); break;
    case OrderMark::kiosk: paintOrderKiosk(p, at); break;
    case OrderMark::guestApp: paintOrderPhone(p, at); break;
    case OrderMark::yandexEats: paintOrderYandexEats(p, at); break;
    case OrderMark::deliveryClub: paintOrderDeliveryClub(p, at); break;
    case OrderMark::card: paintOrderCard(p, at); break;
    case OrderMark::cash: paintOrderCash(p, at); break;
    case OrderMark::comment: paintOrderComment(p, at); break;
    case OrderMark::ticket: paintOrderTicket(p, at); break;
    case OrderMark::place: paintOrderPlace(p, at); break;
    case OrderMark::route: paintOrderRoute(p, at); break;
    case OrderMark::stopwatch: paintOrderStopwatch(p, at); break;
    case OrderMark::cutlery: paintOrderCutlery(p, at); break;
    default: break;
  }
}

OrderMarkView::OrderMarkView(OrderMark mark, int side, const QColor& color, QWidget* parent)
    : QWidget(parent), _mark(mark), _side(side), _color(color) {
  setFixedSize(side, side);
  setAttribute(Qt::WA_TranslucentBackground);
}

void OrderMarkView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintOrderMark(p, _mark, QRectF(rect()), _color);
}

}  // namespace zelmora::ui
