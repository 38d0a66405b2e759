/*
 * Draws a round key with a "." and runs its action when tapped. A tap starts the flash together
 * with the action, and each paint asks the flash for the fill between the resting colour, which
 * depends on dark mode, and the pressed grey.
 */
#include "components/decimal_separator_box_widget.h"

#include "components/theme.h"

#include <QPainter>

namespace zelmora::ui {

DecimalSeparatorBoxWidget::DecimalSeparatorBoxWidget(bool mobileMode, std::function<void()> onTap, int width,
                                                     int height, QWidget* parent)
    : TapKeyWidget(parent), _mobile(mobileMode), _onTap(std::move(onTap)), _w(width), _h(height) {
  setObjectName(QStringLiteral("decimalSeparatorKey"));
  setFixedSize(width, height);
  setCursor(Qt::PointingHandCursor);
}

void DecimalSeparatorBoxWidget::tap() {
  flashAndCall(_flash, _onTap);
}

void DecimalSeparatorBoxWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor fill = _flash.color(theme::isDarkMode() ? keycolors::grey800 : theme::white, keycolors::grey400);
  paintRoundTextKey(p, size(), fill, QStringLiteral("."), fontSize());
}

}  // namespace zelmora::ui
