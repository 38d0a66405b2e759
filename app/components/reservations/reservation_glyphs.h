#pragma once
// The reservation screens' glyphs, stroked here in the kit's 24 × 24 design square.

#include <QColor>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace zelmora::ui {

enum class ReservationGlyph {
  table, bag, pencil, magnifier, cross, personOff, phone, guests, venue, receipt, wallet, history,
  pointOfSale, chevronDown, chevronUp,
};

void paintReservationGlyph(QPainter& painter, ReservationGlyph glyph, const QRectF& box, const QColor& color);

// One glyph at a fixed size; tests read which.
class ReservationGlyphView final : public QWidget {
  Q_OBJECT

 public:
  ReservationGlyphView(ReservationGlyph glyph, int size, QColor color, QWidget* parent = nullptr);
  ReservationGlyph glyph() const { return _glyph; }
  QSize sizeHint() const override { return {_size, _size}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ReservationGlyph _glyph;
  int _size;
  QColor _color;
};

}  // namespace zelmora::ui
