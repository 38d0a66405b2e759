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
//
// A reader who does not touch is not seen: a card that took another place or
// another order less than a moment ago takes no press (the finger meant what
// stood there before), and new orders that move the cards in view are
// announced by the "Новый заказ" pill over the grid.

#include "components/screen.h"
#include "records/order.h"
#include "screens/online_orders/order_grid_frame.h"
#include "state/app_state_model_fwd.h"
#include "utils/clock.h"

#include <QHash>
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
  // How long after a card took its place or its order a press on it does nothing.
  static constexpr int settleMs = 1000;
  // How long the pill announcing new orders stays.
  static constexpr int newOrdersPillMs = 5000;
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
  // The card took its place or its order less than `settleMs` ago: a press on it does nothing.
  bool settling(const QString& key) const;
  // The pill announcing new orders that moved the cards in view (hidden when none did).
  QLabel* newOrdersPill() const { return _newOrdersPill; }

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
  // The card under a pressed widget, if it is one of this grid's.
  OrderWidget* _cardOf(QObject* watched) const;
  void _noteChanged(const QString& key) { _changedAtMs[key] = appClock().monotonicMs(); }
  void _showNewOrdersPill();
  void _placeNewOrdersPill();

  AppStateModel& _model;
  int _period;
  RebuildEvents* _rebuildEvents;
  QScrollArea* _scroll;
  QWidget* _content;
  QLabel* _emptyText;
  // Each listed order by its key, with its place in `_order`.
  struct Listed {
    sales::OrderPtr order;
    int index = -1;
  };
  QHash<QString, Listed> _records;
  // The list the last build was given, as it came: the same records again change no place.
  sales::OrderList _given;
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
  // When each card last took a place or an order.
  std::map<QString, qint64> _changedAtMs;
  // A press swallowed because its card was settling: its release goes too.
  bool _swallowingPress = false;
  // The rebuild runs for a notice (not the user's own choice), and a card in view moved.
  bool _announceMoves = false;
  bool _movedInView = false;
  QLabel* _newOrdersPill;
  ClockTimer _newOrdersPillEnd;
};

}  // namespace zelmora::ui
