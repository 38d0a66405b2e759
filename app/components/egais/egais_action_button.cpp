/*
 * A flat push button that paints itself and runs one stored callback on a click. Whether a
 * callback is set decides the enabled state, the cursor and the ground colour, so setAction is the
 * one place that switches them. The icon painter is a free function on a 24-unit grid and needs
 * nothing from the button.
 */
#include "components/egais/egais_action_button.h"

#include "components/theme.h"

#include <QPainter>

namespace zelmora::ui {

EgaisActionButton::EgaisActionButton(const QString& text, EgaisButtonIcon icon, const QColor& color, QWidget* parent)
    : QPushButton(text, parent), _icon(icon), _color(color) {
  setFont(theme::font(14, QFont::Bold));
  setCursor(Qt::PointingHandCursor);
  setFlat(true);
  setMinimumHeight(42);
  // No callback exists yet; setAction enables the button.
  setEnabled(false);
  connect(this, &QPushButton::clicked, this, [this] {
    if (_action) {
      const auto action = _action;  // the button may go with what it runs
      action();
    }
  });
}

// An empty function takes the action away again and returns the button to its disabled look.
void EgaisActionButton::setAction(std::function<void()> action) {
  _action = std::move(action);
  setEnabled(bool(_action));
  setCursor(_action ? Qt::PointingHandCursor : Qt::ArrowCursor);
  update();
}

void EgaisActionButton::setColor(const QColor& color) {
  _color = color;
  update();
}

// The painted parts take 14 + 20 + 8 before the label and 12 after it, 54 in all; the hint adds
// 62, so a label 100 wide asks for 162 and keeps 8 to spare.
QSize EgaisActionButton::sizeHint() const {
  const int w = fontMetrics().horizontalAdvance(text()) + 22 + 8 + 32;
  return {w, 42};
}

void EgaisActionButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The grey follows the missing callback, not isEnabled(): a button disabled from outside while
  // it has an action keeps its colour.
  QColor ground = _action ? _color : theme::lightGrey;
  if (isDown()) ground = ground.darker(115);
  p.setPen(Qt::NoPen);
  p.setBrush(ground);
  p.drawRoundedRect(QRectF(rect()), 10, 10);
  const QRectF iconBox(14, (height() - 20) / 2.0, 20, 20);
  paintEgaisButtonIcon(p, _icon, iconBox, theme::white);
  p.setPen(theme::white);
  p.setFont(font());
  p.drawText(QRectF(iconBox.right() + 8, 0, width() - iconBox.right() - 8 - 12, height()), Qt::AlignVCenter | Qt::AlignLeft,
             text());
}

// The pen scales with the grid: in the button's 20-pixel box a width of 2 becomes about 1.7. Save
// and restore keep that transform and pen away from the caller's own drawing.
void paintEgaisButtonIcon(QPainter& p, EgaisButtonIcon icon, const QRectF& box, const QColor& color) {
  p.save();
  p.translate(box.topLeft());
  p.scale(box.width() / 24.0, box.height() / 24.0);
  p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  switch (icon) {
    case EgaisButtonIcon::BarcodeReader:
      p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(3, 4), QPointF(7, 4)}));
      p.drawPolyline(QPolygonF({QPointF(17, 4), QPointF(21, 4), QPointF(21, 8)}));
      p.drawPolyline(QPolygonF({QPointF(21, 16), QPointF(21, 20), QPointF(17, 20)}));
      p.drawPolyline(QPolygonF({QPointF(7, 20), QPointF(3, 20), QPointF(3, 16)}));
      for (double x : {7.5, 10.5, 14.0, 16.5}) p.drawLine(QPointF(x, 8), QPointF(x, 16));
      break;
    case EgaisButtonIcon::TickCircle:
      p.drawEllipse(QRectF(3, 3, 18, 18));
      p.drawPolyline(QPolygonF({QPointF(8, 12.5), QPointF(11, 15.5), QPointF(16.5, 9)}));
      break;
    case EgaisButtonIcon::CrossCircle:
      p.drawEllipse(QRectF(3, 3, 18, 18));
      p.drawLine(QPointF(9, 9), QPointF(15, 15));
      p.drawLine(QPointF(15, 9), QPointF(9, 15));
      break;
    case EgaisButtonIcon::Tick:
      p.drawPolyline(QPolygonF({QPointF(5, 12.5), QPointF(10, 17.5), QPointF(19, 7)}));
      break;
    case EgaisButtonIcon::Cross:
      p.drawLine(QPointF(6, 6), QPointF(18, 18));
      p.drawLine(QPointF(18, 6), QPointF(6, 18));
      break;
  }
  p.restore();
}

}  // namespace zelmora::ui
