#pragma once
// The "+" of a list page's app bar that opens its form: a green cross on a
// white badge, darker while pressed.

#include "components/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

namespace zelmora::ui {

class ListAddButton final : public QPushButton {
 public:
  enum class Badge {
    Circle,      // grey while disabled (a page whose form wants the terminal's token)
    RoundedBox,  // always white
  };
  ListAddButton(const QString& name, Badge badge) : _badge(badge) {
    setObjectName(name);
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    setAccessibleName(QStringLiteral("+"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor face = isDown() ? theme::pressedShade : theme::white;
    if (_badge == Badge::Circle) {
      p.setBrush(isEnabled() ? face : theme::lightGrey);
      p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    } else {
      p.setBrush(face);
      p.drawRoundedRect(QRectF(rect()), 36, 36);
    }
    p.setPen(QPen(theme::green, 3, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = QRectF(rect()).center();
    p.drawLine(QPointF(c.x() - 9, c.y()), QPointF(c.x() + 9, c.y()));  // 28 with its padding
    p.drawLine(QPointF(c.x(), c.y() - 9), QPointF(c.x(), c.y() + 9));
  }

 private:
  Badge _badge;
};

// The app bar's actions of a list page: its "+" alone, 20 px from the bar's end.
inline QWidget* listAddActions(QPushButton* add) {
  auto* actions = new QWidget;
  auto* row = new QHBoxLayout(actions);
  row->setContentsMargins(0, 0, 20 - theme::appBarTrailingInset, 0);
  row->addWidget(add);
  return actions;
}

}  // namespace zelmora::ui
