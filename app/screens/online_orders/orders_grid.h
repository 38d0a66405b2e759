#pragma once
// The cards of one period tab of the online orders (0 today and undated,
// 1 tomorrow, 2 later), newest first, in columns of equal rows under the
// floating period bar and above the bottom bar, with a bouncing scroll. Cards
// are keyed by the order's `_id`, else its orderTechnicalName: the grid
// rebuilds whenever the app state notifies, hands each kept card the list's
// record, and a card whose record and facts are unchanged keeps its widgets.
//
// Only the rows in view are built at once; the next screenful is built a card
// per turn of the event loop, and the rest as it scrolls toward the view, so
// a long list costs what the screen shows. While a finger is on the grid and
// for a pause after it lifts, a notice moves no card: the grid shows the
// changed list once the pause is over.

#include "components/screen.h"
#include "records/order.h"
#include "screens/online_orders/order_grid_frame.h"
#include "state/app_state_model_fwd.h"
#include "utils/clock.h"

#include <QPointer>
#include <QString>

#include <climits>
#include <map>
#include <vector>

class QLabel;
class QScrollArea;
class QTimer;

namespace zelmora::ui {

class OrderWidget;
class RebuildEvents;

class OrdersGrid final : public Screen {
  Q_OBJECT

 public:
  static constexpr int spacing = order_grid::spacing;
  static constexpr int sideMargin = order_grid::sideMargin;
  static constexpr int firstRowSpace = order_grid::firstRowSpace;
  static constexpr int lastCardMargin = order_grid::lastCardMargin;
  // How long after the last touch the cards stay where they are.
  static constexpr int touchPauseMs = 2000;
  // How far below the view rows are built ahead of the scroll.
  static constexpr int buildAheadPx = 900;

  OrdersGrid(AppStateModel& model, int period, RebuildEvents* rebuildEvents, QWidget* parent = nullptr);
  ~OrdersGrid() override;

  // The page's choice of a period: the grid shows that period's cards.
  void setPeriod(int period);
  int period() const { return _period; }

  static int columnsFor(QSize screen) { return order_grid::columnsFor(screen); }
  int columns() const { return _columns; }
  // The orders listed (built or not).
  int cardCount() const { return int(_order.size()); }
  // The cards built so far, in display order.
  std::vector<OrderWidget*> cards() const;
  int builtCardCount() const { return int(_cards.size()); }
  // Times a row in view had to be built at once (not ahead of the scroll).
  int rowsBuiltInView() const { return _rowsBuiltInView; }
  // The card of a listed order; one not built yet is built now, in its place.
  OrderWidget* card(const QString& key);
  QLabel* emptyText() const { return _emptyText; }
  QScrollArea* scrollArea() const { return _scroll; }
  // Grid rebuilds run, and cards built anew (made or rebuilt) by them.
  int gridBuildCount() const { return _gridBuilds; }
  int cardBuildsLastRebuild() const { return _cardBuildsLast; }
  // A finger is on the grid, or lifted less than the pause ago: notices wait.
  bool holdsCards() const;

  // Builds at once what a notice would build on the next turn.
  void rebuildNow() { rebuild(); }

 protected:
  void rebuild() override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _buildOrders(const sales::OrderList& orders);
  // Places the cards; every row whose top is above `buildUntil` is built whole.
  void _layoutCards(int buildUntil);
  void _layoutCards() { _layoutCards(_viewBottom()); }
  int _viewBottom() const;
  void _buildAhead();
  void _noteTouch(bool down);
  OrderWidget* _makeCard(const QString& key);
  OrderWidget* _builtCard(const QString& key) const;

  AppStateModel& _model;
  int _period;
  RebuildEvents* _rebuildEvents;
  QScrollArea* _scroll;
  QWidget* _content;
  QLabel* _emptyText;
  std::map<QString, sales::OrderPtr> _records;
  std::map<QString, OrderWidget*> _cards;
  std::vector<QString> _order;
  int _columns = 3;
  int _laidOutWidth = -1;
  int _gridBuilds = 0;
  int _cardBuildsLast = 0;
  bool _layingOut = false;
  // The top of the first row not built yet (INT_MAX when all are).
  int _firstUnbuiltTop = INT_MAX;
  int _firstUnbuiltIndex = -1;
  int _rowsBuiltInView = 0;
  QTimer* _ahead;
  bool _touchDown = false;
  qint64 _lastTouchMs = -1;
  bool _heldRebuild = false;
  ClockTimer _pauseEnd;
};

}  // namespace zelmora::ui
