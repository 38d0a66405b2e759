/*
 * Switches a stacked layout between a child widget and a painted bar whose opacity swings. A timer
 * writes the opacity into _shimmer and asks for a repaint, and the bar reads it through a pointer.
 * The timer is meant to run only while the widget is both loading and visible.
 */
#include "components/text_placeholder.h"

#include "components/theme.h"

#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

namespace zelmora::ui {

namespace {

constexpr qint64 kPlaceholderShimmerMs = 1000;

class ShimmerBar final : public QWidget {
 public:
  explicit ShimmerBar(const qreal* opacity) : _opacity(opacity) {
    // paintEvent leaves 4 of these 26 pixels free above and below, so the bar itself is 18 high.
    setMinimumHeight(18 + 8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor c = theme::lightGrey;
    c.setAlphaF(float(*_opacity));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(rect()).adjusted(0, 4, 0, -4), 4, 4);
  }

 private:
  const qreal* _opacity;
};

}  // namespace

TextPlaceholder::TextPlaceholder(bool loading, QWidget* child, QWidget* parent)
    : QWidget(parent), _loading(loading), _child(child) {
  setObjectName(QStringLiteral("textPlaceholder"));
  _stack = new QStackedLayout(this);
  _stack->setContentsMargins(0, 0, 0, 0);
  _bar = new ShimmerBar(&_shimmer);
  _bar->setObjectName(QStringLiteral("textPlaceholderBar"));
  _stack->addWidget(_bar);
  _stack->addWidget(_child);
  _stack->setCurrentWidget(_loading ? _bar : _child);
}

void TextPlaceholder::setLoading(bool loading) {
  if (loading == _loading) return;
  _loading = loading;
  _stack->setCurrentWidget(_loading ? _bar : _child);
  updateTimer();
}

void TextPlaceholder::frame() {
  // Back and forth between 30 % and 45 % once a second.
  const qint64 phase = (appClock().monotonicMs() - _startedMs) % (2 * kPlaceholderShimmerMs);
  // A triangle wave: 500 ms into the cycle t is 0.5 and the opacity 0.375, 1000 ms gives the peak
  // of 0.45, and 1500 ms is back at 0.375.
  const qreal t = phase <= kPlaceholderShimmerMs ? qreal(phase) / kPlaceholderShimmerMs : qreal(2 * kPlaceholderShimmerMs - phase) / kPlaceholderShimmerMs;
  _shimmer = 0.30 + 0.15 * t;
  _bar->update();
}

void TextPlaceholder::updateTimer() {
  if (_loading && isVisible()) {
    // A running timer is left alone, since a new _startedMs would make the fade jump back to 30 %.
    if (_frames.isActive()) return;
    _startedMs = appClock().monotonicMs();
    _frames.startPeriodic(40, [this] { frame(); });
  } else {
    _frames.stop();
  }
}

void TextPlaceholder::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  updateTimer();
}

void TextPlaceholder::hideEvent(QHideEvent* event) {
  _frames.stop();
  QWidget::hideEvent(event);
}

}  // namespace zelmora::ui
