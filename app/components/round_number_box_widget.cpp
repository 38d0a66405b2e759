/*
 * Draws a number key and runs its action on a tap. The tap starts the flash, and each paint takes
 * the face colour from the flash's present state.
 */
#include "components/round_number_box_widget.h"

#include "components/theme.h"

#include <QPainter>

namespace zelmora::ui {

RoundNumberBoxWidget::RoundNumberBoxWidget(int number, std::function<void()> onTap, int width, int height,
                                           QWidget* parent, std::optional<bool> phone)
    : TapKeyWidget(parent), _number(number), _onTap(std::move(onTap)), _w(width), _h(height), _phone(phone.value_or(false)) {
  // The name carries the number, so key 7 is found as "numberKey7".
  setObjectName(QStringLiteral("numberKey%1").arg(number));
  setFixedSize(width, height);
  setCursor(Qt::PointingHandCursor);
}

void RoundNumberBoxWidget::tap() { flashAndCall(_flash, _onTap); }

QColor RoundNumberBoxWidget::currentColor() const {
  // The base colour is read at each call, so a repaint after a theme change picks up the new one.
  return _flash.color(theme::isDarkMode() ? keycolors::grey800 : theme::white, keycolors::grey400);
}

void RoundNumberBoxWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintRoundTextKey(p, size(), currentColor(), QString::number(_number), fontSize());
}

}  // namespace zelmora::ui
