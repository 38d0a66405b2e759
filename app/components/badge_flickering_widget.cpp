/*
 * Draws a coloured capsule with centred text and makes the whole widget pulse. The constructor
 * puts an opacity effect on the widget itself, so fill and label fade together. Showing the widget
 * notes the start time and starts a periodic timer. Each tick derives the opacity from the time
 * elapsed, not from a step count, so late ticks do not slow the pulse.
 */
#include "components/badge_flickering_widget.h"

#include "components/theme.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace zelmora::ui {

namespace {
constexpr qint64 kFlickerPulseMs = 600;
constexpr qint64 kFlickerFrameMs = 40;
}  // namespace

BadgeFlickeringWidget::BadgeFlickeringWidget(QString label, QColor color, QWidget* parent)
    : QWidget(parent), _color(std::move(color)) {
  setObjectName(QStringLiteral("badgeFlickering"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 6, 20, 6);
  _label = new QLabel(label);
  _label->setObjectName(QStringLiteral("badgeFlickeringLabel"));
  _label->setAlignment(Qt::AlignCenter);
  _label->setFont(theme::font(20, QFont::ExtraBold));
  // A palette, not a style sheet: a sheet per badge makes every card that shows one slow to build and paint.
  QPalette pal = _label->palette();
  pal.setColor(QPalette::WindowText, theme::isDarkMode() ? theme::black : theme::white);
  _label->setPalette(pal);
  column->addWidget(_label);
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  auto* effect = new QGraphicsOpacityEffect(this);
  effect->setOpacity(1.0);
  setGraphicsEffect(effect);
}

qreal BadgeFlickeringWidget::opacityAt(qint64 elapsedMs) {
  // The second modulo brings a negative elapsed time into 0..1199. Both 900 and -300 give phase
  // 900, so t is 0.5 and the opacity 0.65.
  const qint64 phase = ((elapsedMs % (2 * kFlickerPulseMs)) + 2 * kFlickerPulseMs) % (2 * kFlickerPulseMs);
  const qreal t = phase <= kFlickerPulseMs ? qreal(phase) / kFlickerPulseMs : qreal(2 * kFlickerPulseMs - phase) / kFlickerPulseMs;
  return 1.0 - 0.7 * t;
}

void BadgeFlickeringWidget::frame() {
  _opacity = opacityAt(appClock().monotonicMs() - _startedMs);
  if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect())) effect->setOpacity(_opacity);
}

void BadgeFlickeringWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The pulse starts anew at each show. The direct call to frame() replaces the opacity left from
  // the last hide before the first tick comes.
  _startedMs = appClock().monotonicMs();
  frame();
  _frames.startPeriodic(kFlickerFrameMs, [this] { frame(); });
}

void BadgeFlickeringWidget::hideEvent(QHideEvent* event) {
  _frames.stop();
  QWidget::hideEvent(event);
}

void BadgeFlickeringWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(_color);
  const qreal r = height() / 2.0;
  p.drawRoundedRect(QRectF(rect()), r, r);
}

}  // namespace zelmora::ui
