#pragma once
// The online-order card's marks, drawn here at any size: where an order comes
// from (assistant, another party's API, web page, kiosk, guest app), the
// marketplaces' "YE" and "DC" logos, the payment squares and the small marks
// of the body's rows. OrderMarkView shows one mark with its spoken label.

#include <QColor>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace zelmora::ui {

enum class OrderMark {
  // Kind of service.
  delivery, takeaway, onSite,
  // Top strip.
  pencil, assistant, thirdParty, web, kiosk, guestApp, yandexEats, deliveryClub,
  // Body.
  card, cash, clock, comment, ticket, car, place, route, stopwatch, cutlery,
};

// Draws `mark` into the square centred in `box`; logos bring their own colours.
void paintOrderMark(QPainter& p, OrderMark mark, const QRectF& box, const QColor& color);

class OrderMarkView final : public QWidget {
  Q_OBJECT

 public:
  OrderMarkView(OrderMark mark, int side, const QColor& color, QWidget* parent = nullptr);
  OrderMark mark() const { return _mark; }
  QColor color() const { return _color; }
  QSize sizeHint() const override { return {_side, _side}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  OrderMark _mark;
  int _side;
  QColor _color;
};

}  // namespace zelmora::ui
