#include "components/decimal_separator_box_widget.h"

#include "components/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace zelmora::ui {

DecimalSeparatorBoxWidget::DecimalSeparatorBoxWidget(bool mobileMode, std::function<void()> onTap, int width,
                                                     int height, QWidget* parent)
    : QWidget(parent), _mobile(mobileMode), _onTap(std::move(onTap)), _w(width), _h(height) {
  setObjectName(QStringLiteral("decimalSeparatorKey"));
  setFixedSize(width, height);
  setCursor(Qt::PointingHandCursor);
}

void DecimalSeparatorBoxWidget::tap() {
  _flash.flash();
  if (_onTap) {
    auto fn = _onTap;
    fn();
  }
}

void DecimalSeparatorBoxWidget::paintEvent(QPaintEvent*) {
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
  p.setBrush(_flash.color(dark ? keycolors::grey800 : theme::white, keycolors::grey400));
  p.drawPath(shape);
  p.setPen(dark ? theme::white : theme::black);
  p.setFont(theme::font(std::min(fontSize(), std::max(12, int(side * 0.6))), QFont::DemiBold));
  p.drawText(circle, Qt::AlignCenter, QStringLiteral("."));
}

void DecimalSeparatorBoxWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) _pressed = true;
  event->accept();
}

void DecimalSeparatorBoxWidget::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (!_pressed || event->button() != Qt::LeftButton) return;
  _pressed = false;
  if (rect().contains(event->position().toPoint())) tap();
}

}  // namespace zelmora::ui
