/*
 * Sizes, colours and paints a number key and runs its action when tapped. The phone flag picks the
 * font size and the tight padding; other keys take their padding from the window's shape at the
 * moment of asking. A tap goes through flashAndCall with the key's KeyFlash, whose colour
 * paintEvent then reads through currentColor.
 */
#include "components/ellipse_number_box_widget.h"

#include "components/theme.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>

namespace zelmora::ui {

EllipseNumberBoxWidget::EllipseNumberBoxWidget(int number, std::optional<bool> phone, std::function<void()> onTap,
                                               QWidget* parent)
    : TapKeyWidget(parent), _number(number), _phone(phone.value_or(false)), _onTap(std::move(onTap)) {
  setObjectName(QStringLiteral("amountKey%1").arg(number));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
}

bool EllipseNumberBoxWidget::_wideLayout() const {
  const QWidget* w = window();
  // A key not yet placed in a window is its own window(), so the screen's size stands in for it,
  // or 800 x 1280 without a screen.
  const QSize size = w && w != this ? w->size() : (screen() ? screen()->size() : QSize(800, 1280));
  // 1080 x 1920 is wide by its shorter side, 1280 x 800 by being landscape; 800 x 1280 is neither.
  return std::min(size.width(), size.height()) > 1000 || size.width() > size.height();
}

QMargins EllipseNumberBoxWidget::innerPadding() const {
  if (_phone) return {6, 6, 6, 6};
  return _wideLayout() ? QMargins(20, 10, 20, 10) : QMargins(10, 15, 10, 15);
}

QSize EllipseNumberBoxWidget::sizeHint() const {
  const QFontMetrics fm(theme::font(fontSize(), QFont::DemiBold));
  const QMargins in = innerPadding();
  return {fm.horizontalAdvance(QString::number(_number)) + in.left() + in.right() + 2 * outerPadding,
          fm.height() + in.top() + in.bottom() + 2 * outerPadding};
}

QColor EllipseNumberBoxWidget::currentColor() const {
  return _flash.color(theme::isDarkMode() ? keycolors::grey800 : theme::white, keycolors::grey300);
}

void EllipseNumberBoxWidget::tap() {
  flashAndCall(_flash, _onTap);
}

void EllipseNumberBoxWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = theme::isDarkMode();
  // sizeHint adds this same margin on both sides, so at the hinted size the box holds exactly the
  // number and its inner padding.
  const QRectF box = QRectF(rect()).adjusted(outerPadding, outerPadding, -outerPadding, -outerPadding);
  QPainterPath shape;
  shape.addRoundedRect(box, radius, radius);
  paintKeyFace(p, shape, keypadKeyShadows(dark), currentColor());
  p.setPen(dark ? theme::white : theme::black);
  p.setFont(theme::font(fontSize(), QFont::DemiBold));
  p.drawText(box, Qt::AlignCenter, QString::number(_number));
}

}  // namespace zelmora::ui
