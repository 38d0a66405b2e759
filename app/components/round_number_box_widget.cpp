#include "components/round_number_box_widget.h"

#include "components/theme.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace zelmora::ui {

RoundNumberBoxWidget::RoundNumberBoxWidget(int number, std::function<void()> onTap, int width, int height,
                                           QWidget* parent)
    : QWidget(parent), _number(number), _onTap(std::move(onTap)), _w(width), _h(height) {
  setObjectName(QStringLiteral("numberKey%1").arg(number));
  setFixedSize(width, height);
  setCursor(Qt::PointingHandCursor);
}

void RoundNumberBoxWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = theme::isDarkMode();
  const qreal side = std::min(width(), height()) - 2;
  const QRectF circle((width() - side) / 2, (height() - side) / 2, side, side);
  QColor fill = dark ? QColor(0x42, 0x42, 0x42) : QColor(0xF2, 0xF2, 0xF2);
  if (_flash) fill = theme::green;
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawEllipse(circle);
  p.setPen(_flash ? theme::white : (dark ? theme::white : theme::black));
  p.setFont(theme::font(std::max(12, int(side * 0.38)), QFont::DemiBold));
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
  _flash = true;
  update();
  _flashTimer.startSingleShot(120, [this] {
    _flash = false;
    update();
  });
  if (_onTap) {
    auto fn = _onTap;
    fn();
  }
}

}  // namespace zelmora::ui
