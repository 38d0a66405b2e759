#pragma once
// A label on a painted rounded box: the period counts of the online orders and
// the reservations (filled, to the label's edges) and the order card's pills
// and number (filled or outlined, a pixel inside them). Painted, not styled: a
// style sheet per label makes a grid of cards slow to build.
//
//   new BoxLabel(QString::number(count), {.fill = grey}, 8, 3);

#include "components/theme.h"

#include <QColor>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace zelmora::ui {

class BoxLabel final : public QLabel {
 public:
  struct Box {
    QColor fill;
    QColor border = theme::transparent;  // 2 px wide where not transparent
    qreal radius = 12;                // a capsule when the label is lower
    qreal inset = 0;                  // of the box from the label's edges
  };

  BoxLabel(const QString& text, Box box, int padH, int padV) : QLabel(text), _box(std::move(box)) {
    setContentsMargins(padH, padV, padH, padV);
    setAlignment(Qt::AlignCenter);
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal r = std::min<qreal>(_box.radius, height() / 2.0);
    p.setPen(_box.border.alpha() ? QPen(_box.border, 2) : QPen(Qt::NoPen));
    p.setBrush(_box.fill);
    const qreal in = _box.inset;
    p.drawRoundedRect(QRectF(rect()).adjusted(in, in, -in, -in), r, r);
    p.end();
    QLabel::paintEvent(e);
  }

 private:
  Box _box;
};

}  // namespace zelmora::ui
