/*
 * Lights up a drop area while a matching drag is over it. DropHoverFollower listens to the
 * application's mouse moves between the start and end of a drag, finds the drop target under the
 * pointer and tells its frame whether it is hovered. The frame then fades its bar and background
 * by moving one progress value between 0 and 1.
 */
#include "components/drop_highlight_frame.h"

#include "components/long_press_drag.h"
#include "components/theme.h"
#include "utils/clock.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace zelmora::ui {

namespace {

// Blends linearly per channel, alpha included: t = 0 gives a, t = 1 gives b. It does not clamp t,
// so callers keep it within that range.
QColor mixDropFrameColours(const QColor& a, const QColor& b, double t) {
  const auto mix = [t](double x, double y) { return x + (y - x) * t; };
  QColor c;
  c.setRgbF(float(mix(a.redF(), b.redF())), float(mix(a.greenF(), b.greenF())), float(mix(a.blueF(), b.blueF())),
            float(mix(a.alphaF(), b.alphaF())));
  return c;
}

constexpr int kHighlightFrameMs = 16;

}  // namespace

DropHighlightFrame::DropHighlightFrame(QWidget* parent) : QWidget(parent), _fade(std::make_unique<ClockTimer>()) {
  setObjectName(QStringLiteral("dropHighlightFrame"));
  // The frame paints only a bar and a faint tint, so Qt must still draw what lies behind it.
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

DropHighlightFrame::~DropHighlightFrame() = default;

void DropHighlightFrame::setDropHandlers(std::function<void(const QString&)> onDrop,
                                         std::function<bool(const QString&)> accepts) {
  // The old target is removed first so that two targets do not compete for this frame.
  delete _target;
  _target = new DropTarget(this, std::move(onDrop), std::move(accepts));
}

bool DropHighlightFrame::accepts(const QString& data) const { return _target && _target->accepts(data); }

void DropHighlightFrame::setBarColour(QColor colour) {
  _bar = std::move(colour);
  update();
}

// A change in mid-fade starts from the progress reached, so the colour does not jump: leaving at
// 0.4 fades from 0.4 to 0 over a full fadeMs. Repeated calls with the same state return early and
// do not restart the fade.
void DropHighlightFrame::setDragHover(bool hovered) {
  if (hovered == _hovered) return;
  _hovered = hovered;
  _fromProgress = _progress;
  _fadeStartMs = appClock().monotonicMs();
  _fade->startPeriodic(kHighlightFrameMs, [this] { step(); });
  update();
}

void DropHighlightFrame::step() {
  const double target = _hovered ? 1.0 : 0.0;
  // Progress follows elapsed time rather than a count of ticks, so late ticks do not lengthen the
  // fade.
  const double t = std::clamp(double(appClock().monotonicMs() - _fadeStartMs) / fadeMs, 0.0, 1.0);
  _progress = _fromProgress + (target - _fromProgress) * t;
  if (t >= 1.0) {
    _progress = target;
    _fade->stop();
  }
  update();
}

// A fully transparent bar is replaced by green at alpha 0, so the fade changes only opacity and
// does not pass through the hue of the transparent colour.
QColor DropHighlightFrame::shownBarColour() const {
  // The hover colour takes over from the resting one as the fade runs.
  return mixDropFrameColours(_bar.alpha() == 0 ? QColor(theme::green.red(), theme::green.green(), theme::green.blue(), 0) : _bar,
                    theme::green, _progress);
}

QColor DropHighlightFrame::shownBackground() const {
  QColor c = theme::green;
  // The tint peaks at 8 percent opacity; at progress 0.5 it is 4 percent.
  c.setAlphaF(float(0.08 * _progress));
  return c;
}

void DropHighlightFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (_progress > 0) p.fillRect(rect(), shownBackground());
  const QColor bar = shownBarColour();
  if (bar.alpha() == 0) return;
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  p.fillRect(QRect(rtl ? width() - barWidth : 0, 0, barWidth, height()), bar);
}

DropHoverFollower::DropHoverFollower(LongPressDrag* drag, std::function<QString()> data)
    : QObject(drag), _data(std::move(data)) {
  connect(drag, &LongPressDrag::dragStarted, this, [this] { begin(); });
  connect(drag, &LongPressDrag::dragEnded, this, [this] { end(); });
}

// A drag source may be destroyed in mid-drag, so the filter is removed and the lit frame is
// released here as well.
DropHoverFollower::~DropHoverFollower() {
  if (_running && qApp) qApp->removeEventFilter(this);
  if (_hovered) _hovered->setDragHover(false);
}

void DropHoverFollower::begin() {
  // The payload is read once per drag, so later moves are matched against the same data.
  _payload = _data ? _data() : QString();
  if (!_running && qApp) qApp->installEventFilter(this);
  _running = true;
}

void DropHoverFollower::end() {
  if (_running && qApp) qApp->removeEventFilter(this);
  _running = false;
  if (_hovered) _hovered->setDragHover(false);
  _hovered = nullptr;
}

void DropHoverFollower::pointerAt(QPoint global) {
  DropTarget* target = DropTarget::at(global, _payload);
  // A target on another kind of widget gives null here, which still switches off the frame left
  // behind.
  auto* frame = target ? qobject_cast<DropHighlightFrame*>(target->widget()) : nullptr;
  if (frame == _hovered) return;
  if (_hovered) _hovered->setDragHover(false);
  _hovered = frame;
  if (frame) frame->setDragHover(true);
}

bool DropHoverFollower::eventFilter(QObject* watched, QEvent* event) {
  // The filter sees events for the whole application, including those sent to windows, so it
  // reacts to widgets only. It passes events on and does not consume the move.
  if (_running && event->type() == QEvent::MouseMove && watched->isWidgetType()) {
    pointerAt(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace zelmora::ui
