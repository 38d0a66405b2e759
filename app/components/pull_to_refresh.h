#pragma once
// Pull-to-refresh for a vertical scroll area: a drag down from the top of
// the list past a threshold (mouse or touch alike) shows the indicator and
// runs the action; the indicator stays until the action completes. A pull
// or a show while the action runs starts nothing more. The area can always
// be pulled, also when its content is short. A finger dragged anywhere on
// the list (cards included) scrolls it, and the lift after a drag is no tap.
// A drag past the end (a short list included) tells how far it went.

#include "utils/task_fwd.h"

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <functional>

class QScrollArea;

namespace zelmora::ui {

class LoadingWidget;

class PullToRefresh final : public QObject {
  Q_OBJECT

 public:
  PullToRefresh(QScrollArea* area, std::function<QCoro::Task<void>()> action);
  ~PullToRefresh() override;

  // Shows the indicator as though the user had pulled, and runs the action.
  void show();
  bool isRefreshing() const { return _refreshing; }
  // The room at the area's top that a bar floating over it covers: the indicator stands below it.
  void setTopInset(int inset);
  LoadingWidget* indicator() const { return _indicator; }
  int refreshCount() const { return _refreshes; }

 Q_SIGNALS:
  // A drag toward the end moved `amount` pixels past the last scroll position.
  void overscrolledAtEnd(int amount);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QCoro::Task<void> _run();
  void _place();

  QScrollArea* _area;
  std::function<QCoro::Task<void>()> _action;
  LoadingWidget* _indicator;
  bool _refreshing = false;
  bool _pressed = false;
  bool _atTop = false;
  bool _dragging = false;
  double _pressY = 0;
  int _pressValue = 0;
  // The last mouse event seen: one event reaches the filter once per widget it propagates to.
  int _lastType = 0;
  quint64 _lastStamp = 0;
  QPointF _lastPosition;
  int _refreshes = 0;
  int _topInset = 0;
};

}  // namespace zelmora::ui
