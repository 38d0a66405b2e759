/*
 * Paints a ring filled by the share of a daily value, with the amount in the middle and a label
 * below. `_amount` is the target and `_value` what the ring shows: new inputs set the first, and
 * the animation moves the second toward it, repainting at each step.
 */
#include "screens/order_menu/kcal_indicator.h"

#include "components/theme.h"
#include "l10n/terminal_messages.h"
#include "screens/order_menu/order_menu_theme.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace zelmora::ui {

namespace omt = order_menu_theme;

// The shown value starts at the amount, so the first paint is not animated.
KcalIndicator::KcalIndicator(double amount, double dailyValue, QString label, QWidget* parent)
    : QWidget(parent), _amount(amount), _dailyValue(dailyValue), _label(std::move(label)), _value(amount) {
  setObjectName(QStringLiteral("kcalIndicator"));
  _animation = new QVariantAnimation(this);
  _animation->setDuration(300);
  _animation->setEasingCurve(QEasingCurve::OutCubic);
  connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _value = v.toDouble();
    update();
  });
  setFixedSize(sizeHint());
}

void KcalIndicator::setInputs(double amount, double dailyValue, QString label) {
  _dailyValue = dailyValue;
  _label = std::move(label);
  // The ring starts from where it stands, so a change in the middle of a move causes no jump. An
  // unchanged amount leaves a running move alone. The number in the middle switches at once.
  if (amount != _amount) {
    _amount = amount;
    _animation->stop();
    _animation->setStartValue(_value);
    _animation->setEndValue(amount);
    _animation->start();
  }
  update();
}

QString KcalIndicator::centreText(double amount) {
  if (!std::isfinite(amount)) return QStringLiteral("0");
  return QString::number(qint64(std::llround(amount)));
}

double KcalIndicator::fillFraction(double value, double dailyValue) {
  // The negated comparison also catches a daily value that is not a number, which `dailyValue <=
  // 0` would let through.
  if (!(dailyValue > 0) || !std::isfinite(value) || value <= 0) return 0;
  // Not capped at 1, since `paintEvent` draws the excess as a second turn: 2500 against 2000 gives
  // 1.25, a full ring and a quarter over it.
  return value / dailyValue;
}

QSize KcalIndicator::sizeHint() const { return {kRingSide + 8, kRingSide + 24}; }

void KcalIndicator::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = theme::isDarkMode();
  const qreal stroke = 5;
  // Inset by half the stroke, because the pen is centred on the line; the outer edge then just
  // fills `kRingSide`.
  const QRectF ring((width() - kRingSide) / 2.0 + stroke / 2, stroke / 2, kRingSide - stroke, kRingSide - stroke);
  p.setPen(QPen(dark ? omt::ringTrackDark : omt::ringTrack, stroke));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(ring);
  const double fraction = fillFraction(_value, _dailyValue);
  // From the top, clockwise; past the daily value the second turn is drawn in orange.
  const double first = std::min(fraction, 1.0);
  p.setPen(QPen(omt::ringFill, stroke, Qt::SolidLine, Qt::RoundCap));
  // Qt counts arcs in sixteenths of a degree, from three o'clock and counterclockwise. Hence the
  // start at 90 * 16 and the minus sign: a quarter filled is -1440.
  if (first > 0) p.drawArc(ring, 90 * 16, -int(std::lround(first * 360 * 16)));
  if (fraction > 1) {
    p.setPen(QPen(omt::ringOver, stroke, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(ring, 90 * 16, -int(std::lround(std::min(fraction - 1, 1.0) * 360 * 16)));
  }
  p.setPen(dark ? theme::white : theme::black);
  p.setFont(theme::font(15, QFont::Bold));
  p.drawText(ring, Qt::AlignCenter, centreText(_amount));
  p.setPen(theme::grey);
  p.setFont(theme::font(12));
  p.drawText(QRectF(0, kRingSide + 2, width(), 20), Qt::AlignHCenter | Qt::AlignTop,
             l10n::localizeTerminalMessage(this, _label));
}

}  // namespace zelmora::ui
