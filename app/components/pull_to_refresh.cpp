/*
 * Turns left-button drags over a scroll area into scrolling and, when they begin at the top, into
 * a refresh. An application-wide event filter remembers where the press landed, moves the scroll
 * bar along with the pointer and judges the pull at the lift. Long pulls and calls to show() both
 * end in one coroutine, whose busy flag stays up until the action completes.
 */
#include "components/pull_to_refresh.h"

#include "components/loading_widget.h"
#include "components/theme.h"

#include <qcoro/qcorotask.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace zelmora::ui {

namespace {
constexpr int pullRefreshThreshold = 70;
// A finger that moves less than this is a tap.
constexpr int dragSlop = 10;
constexpr int pullIndicatorSize = 28;
}  // namespace

PullToRefresh::PullToRefresh(QScrollArea* area, std::function<QCoro::Task<void>()> action)
    : QObject(area), _area(area), _action(std::move(action)) {
  _indicator = new LoadingWidget(pullIndicatorSize, 4, theme::green, area);
  _indicator->setObjectName(QStringLiteral("pullRefreshIndicator"));
  _indicator->hide();
  area->installEventFilter(this);
  // Presses on the cards reach the viewport only when the cards ignore them: the filter watches them all.
  qApp->installEventFilter(this);
}

PullToRefresh::~PullToRefresh() = default;

// Centres the indicator across the area, 12 px under the top inset: a hint 28 px wide in a 400 px
// area starts at x = 186. Raising it keeps it above the viewport, its sibling.
void PullToRefresh::_place() {
  const QSize size = _indicator->sizeHint();
  _indicator->setGeometry((_area->width() - size.width()) / 2, _topInset + 12, size.width(), size.height());
  _indicator->raise();
}

void PullToRefresh::setTopInset(int inset) {
  if (inset == _topInset) return;
  _topInset = inset;
  // A hidden indicator can wait, since _run() places it before showing it.
  if (_indicator->isVisible()) _place();
}

void PullToRefresh::show() {
  if (_refreshing) return;
  _run();
}

QCoro::Task<void> PullToRefresh::_run() {
  _refreshing = true;
  ++_refreshes;
  _place();
  _indicator->show();
  // The object may be destroyed while the action is awaited, so no member is touched afterwards
  // until this guard has been tested.
  QPointer<PullToRefresh> alive(this);
  if (_action) {
    QCoro::Task<void> running = _action();
    co_await std::move(running);
  }
  if (!alive) co_return;
  _refreshing = false;
  _indicator->hide();
}

bool PullToRefresh::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _area) {
    if (event->type() == QEvent::Resize && _indicator->isVisible()) _place();
    return false;
  }
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) return false;
  auto* e = static_cast<QMouseEvent*>(event);
  if (type == QEvent::MouseButtonPress) {
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* viewport = _area->viewport();
    if (!widget || (widget != viewport && !viewport->isAncestorOf(widget)) || e->button() != Qt::LeftButton) return false;
  } else if (!_pressed) {
    return false;
  }
  // The same event handed on to the parents.
  const bool again = int(type) == _lastType && e->timestamp() == _lastStamp && e->globalPosition() == _lastPosition;
  _lastType = int(type);
  _lastStamp = e->timestamp();
  _lastPosition = e->globalPosition();
  switch (type) {
    case QEvent::MouseButtonPress:
      if (again) return false;
      _pressed = true;
      _dragging = false;
      // Judged at the press, so a drag that starts mid-list and reaches the top on its way does
      // not refresh.
      _atTop = _area->verticalScrollBar()->value() == _area->verticalScrollBar()->minimum();
      _pressY = e->globalPosition().y();
      _pressValue = _area->verticalScrollBar()->value();
      return false;
    case QEvent::MouseMove: {
      const double dy = e->globalPosition().y() - _pressY;
      if (!_dragging && std::abs(dy) > dragSlop) _dragging = true;
      if (_dragging && !again) {
        QScrollBar* bar = _area->verticalScrollBar();
        // Counted from the press, not from the previous move: pressed at value 100 and dragged up
        // 50 px, the list wants 150; with a maximum of 120 the bar stops there and 30 is
        // signalled.
        const int wanted = _pressValue - int(dy);
        bar->setValue(wanted);
        if (dy < 0 && wanted > bar->maximum()) Q_EMIT overscrolledAtEnd(wanted - bar->maximum());
      }
      // Once a drag is recognised, its moves are kept from the widgets under the pointer.
      return _dragging;
    }
    case QEvent::MouseButtonRelease: {
      if (again) return _dragging;
      const bool pulled = _atTop && e->globalPosition().y() - _pressY > pullRefreshThreshold;
      const bool dragged = _dragging;
      _pressed = false;
      if (pulled) show();
      // The lift after a drag is no tap; it still reaches the list itself, and a button (which
      // clicks only when lifted over itself) gets it to come up again.
      return dragged && watched != _area->viewport() && !qobject_cast<QAbstractButton*>(watched);
    }
    default:
      return false;
  }
}

}  // namespace zelmora::ui
