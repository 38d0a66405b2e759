/*
 * Draws a round icon key and runs its action on a tap. The constructor fixes the size and the
 * disabled state; a tap goes through the shared flash, whose progress currentColor blends into the
 * face at the next paint.
 */
#include "components/round_icon_box_widget.h"

#include "components/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace zelmora::ui {

RoundIconBoxWidget::RoundIconBoxWidget(IconPainter icon, std::function<void()> onTap, int diameter, QColor baseColor,
                                       std::vector<KeyShadow> shadows, std::optional<bool> disabled, QWidget* parent)
    : TapKeyWidget(parent),
      _icon(std::move(icon)),
      _onTap(std::move(onTap)),
      _diameter(diameter),
      _base(baseColor),
      _shadows(std::move(shadows)),
      _disabled(disabled.value_or(false)) {
  // sizeHint reads _diameter, which is already set here. The padding is added on both sides: a
  // diameter of 60 makes a widget of 80 by 80, with 10 around the circle.
  setFixedSize(sizeHint());
  setCursor(_disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
  setAccessibleName(QStringLiteral("button"));
}

QSize RoundIconBoxWidget::sizeHint() const { return {_diameter + 2 * outerPadding, _diameter + 2 * outerPadding}; }

QColor RoundIconBoxWidget::currentColor() const { return _flash.color(_base, keycolors::grey400); }

void RoundIconBoxWidget::tap() {
  if (!_disabled) flashAndCall(_flash, _onTap);
}

void RoundIconBoxWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (_disabled) p.setOpacity(0.3);
  const QRectF circle(outerPadding, outerPadding, _diameter, _diameter);
  QPainterPath shape;
  shape.addEllipse(circle);
  paintKeyFace(p, shape, _shadows, currentColor());
  if (_icon) {
    // The icon gets a centred square of half the diameter, 30 for a key of 60.
    const double side = _diameter * 0.5;
    _icon(p, QRectF(circle.center().x() - side / 2, circle.center().y() - side / 2, side, side), theme::white);
  }
}

}  // namespace zelmora::ui
