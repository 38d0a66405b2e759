/*
 * Draws a spinner whose position comes from the clock, not from a frame count: the timer only asks
 * for repaints, so late frames do not slow the turn. The timer runs between show and hide, so a
 * hidden spinner costs no repaints.
 */
#include "components/loading_widget.h"

#include "components/theme.h"

#include <QPainter>
#include <QtMath>

#include <cmath>

namespace zelmora::ui {

namespace {
constexpr int kFrameMs = 33;      // about 30 frames a second is smooth enough for a spinner
constexpr qint64 kTurnMs = 1400;  // one turn of the arc
}  // namespace

LoadingWidget::LoadingWidget(qreal size, std::optional<int> margin, std::optional<QColor> color, QWidget* parent)
    : QWidget(parent), _size(size), _margin(margin.value_or(0)), _color(color.value_or(theme::green)) {
  setAttribute(Qt::WA_TranslucentBackground);
  // The margin counts on both sides: size 36 with margin 4 gives 44.
  const int side = int(std::ceil(_size)) + 2 * _margin;
  setFixedSize(side, side);
  setAccessibleName(QStringLiteral("loading"));
}

QSize LoadingWidget::sizeHint() const {
  const int side = int(std::ceil(_size)) + 2 * _margin;
  return {side, side};
}

void LoadingWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal stroke = std::max<qreal>(2.0, _size / 10.0);
  // Inset by half the stroke so that the line stays inside the size: 36 gives a stroke of 3.6 and
  // a box of 32.4.
  const QRectF box(_margin + stroke / 2, _margin + stroke / 2, _size - stroke, _size - stroke);
  const qint64 t = appClock().monotonicMs() % kTurnMs;
  const qreal phase = qreal(t) / kTurnMs;
  // The arc turns and breathes between a short and a long sweep.
  const int start = int(-phase * 360.0 * 16);
  // In sixteenths of a degree: 60 degrees at phase 0, 260 at half a turn and 60 again at the end,
  // so the loop has no jump.
  const int span = int((60.0 + 200.0 * (0.5 - 0.5 * std::cos(phase * 2 * M_PI))) * 16);
  p.setPen(QPen(_color, stroke, Qt::SolidLine, Qt::RoundCap));
  p.drawArc(box, start, span);
}

void LoadingWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  _frames.startPeriodic(kFrameMs, [this]() { update(); });
}

void LoadingWidget::hideEvent(QHideEvent* event) {
  _frames.stop();
  QWidget::hideEvent(event);
}

}  // namespace zelmora::ui
