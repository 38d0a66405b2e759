#pragma once
// A period's count on a rounded rectangle of `color` (radius 12, or a
// capsule when lower), as the period bars of the online orders and the
// reservations show it.

#include <QColor>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace zelmora::ui {

class CountBadge final : public QLabel {
 public:
  CountBadge(const QString& text, QColor color, int padH, int padV) : QLabel(text), _color(std::move(color)) {
    setContentsMargins(padH, padV, padH, padV);
    setAlignment(Qt::AlignCenter);
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_color);
    const qreal r = std::min<qreal>(12, height() / 2.0);
    p.drawRoundedRect(QRectF(rect()), r, r);
    p.end();
    QLabel::paintEvent(e);
  }

 private:
  QColor _color;
};

}  // namespace zelmora::ui
