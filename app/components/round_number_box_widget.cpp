#include "components/round_number_box_widget.h"

#include "components/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace zelmora::ui {

RoundNumberBoxWidget::RoundNumberBoxWidget(int number, std::function<void()> onTap, int width, int height,
                                           QWidget* parent, std::optional<bool> phone)
    : QWidget(parent), _number(number), _onTap(std::move(onTap)), _w(width), _h(height), _phone(phone.value_or(false)) {
  setObjectName(QStringLiteral("numberKey%1").arg(number));
  setFixedSize(width, height);
  setCursor(Qt::PointingHandCursor);
}

QColor RoundNumberBoxWidget::currentColor() const {
  return _flash.color(theme::isDarkMode() ? keycolors::grey800 : theme::white, keycolors::grey400);
}

void RoundNumberBoxWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = theme::isDarkMode();
  const qreal pad = height() / 10.0;
  const qreal side = std::min(width(), height()) - 2 * pad;
  const QRectF circle((width() - side) / 2, (height() - side) / 2, side, side);
  QPainterPath shape;
  shape.addEllipse(circle);
  paintKeyShadows(p, shape, {KeyShadow{dark ? keycolors::grey900 : keycolors::grey350, 1, 0.5, {}}});
  p.setPen(Qt::NoPen);
  p.setBrush(currentColor());
  p.drawPath(shape);
  p.setPen(dark ? theme::white : theme::black);
  // The digit stays inside the circle on small keys.
  p.setFont(theme::font(std::min(fontSize(), std::max(12, int(side * 0.6))), QFont::DemiBold));
  p.drawText(circle, Qt::AlignCenter, QString::number(_number));
}

void RoundNumberBoxWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) _pressed = true;
  event->accept();
}

void RoundNumberBoxWidget::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (!_pressed || event->button() != Qt::LeftButton) return;
  _pressed = false;
  if (!rect().contains(event->position().toPoint())) return;
  _flash.flash();
  if (_onTap) {
    auto fn = _onTap;
    fn();
  }
}

}  // namespace zelmora::ui
