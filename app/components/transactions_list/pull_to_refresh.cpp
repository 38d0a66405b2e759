/*
 * Adds pull-to-refresh to a scroll area by filtering its events and running a coroutine while a
 * spinner floats over the top. A long enough downward drag or a call to show() starts a run, and
 * _refreshing turns further starts away until that run ends.
 */
#include "components/transactions_list/pull_to_refresh.h"

#include "components/loading_widget.h"
#include "components/theme.h"

#include <qcoro/qcorotask.h>

#include <QEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace zelmora::ui {

namespace {
constexpr int pullRefreshThreshold = 70;
constexpr int pullIndicatorSize = 28;
}  // namespace

PullToRefresh::PullToRefresh(QScrollArea* area, std::function<QCoro::Task<void>()> action)
    : QObject(area), _area(area), _action(std::move(action)) {
  _indicator = new LoadingWidget(pullIndicatorSize, 4, theme::green, area);
  _indicator->setObjectName(QStringLiteral("pullRefreshIndicator"));
  _indicator->hide();
  area->viewport()->installEventFilter(this);
  area->installEventFilter(this);
}

PullToRefresh::~PullToRefresh() = default;

void PullToRefresh::_place() {
  const QSize size = _indicator->sizeHint();
  _indicator->setGeometry((_area->width() - size.width()) / 2, 12, size.width(), size.height());
  _indicator->raise();
}

void PullToRefresh::show() {
  if (_refreshing) return;
  // A QCoro task starts at once and goes on after its handle is dropped, so the result need not be
  // kept.
  _run();
}

QCoro::Task<void> PullToRefresh::_run() {
  _refreshing = true;
  ++_refreshes;
  _place();
  _indicator->show();
  // The scroll area owns this object and may be deleted while the action is awaited; no member may
  // be touched afterwards unless this pointer still holds.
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
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      _pressed = true;
      // Taken at the press, so a drag that only reaches the top on its way does not refresh.
      _atTop = _area->verticalScrollBar()->value() == _area->verticalScrollBar()->minimum();
      _pressY = e->globalPosition().y();
      break;
    }
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      // Strictly more than the threshold: pressed at y = 100, a release at 170 does nothing and
      // one at 171 refreshes.
      const bool pulled = _pressed && _atTop && e->globalPosition().y() - _pressY > pullRefreshThreshold;
      _pressed = false;
      if (pulled) show();
      break;
    }
    default:
      break;
  }
  return false;
}

}  // namespace zelmora::ui
