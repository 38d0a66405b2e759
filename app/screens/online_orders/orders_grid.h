#pragma once
// The cards of one period tab of the online orders (0 today and undated,
// 1 tomorrow, 2 later), newest first, in columns of equal rows under the
// floating period bar and above the bottom bar, with a bouncing scroll. Cards
// are keyed by the order's `_id`, else its orderTechnicalName: the grid
// rebuilds whenever the app state notifies, hands each kept card the list's
// record, and a card whose record and facts are unchanged keeps its widgets.

#include "components/screen.h"
#include "records/order.h"
#include "state/app_state_model_fwd.h"

#include <QPointer>
#include <QString>

#include <map>
#include <vector>

class QLabel;
class QScrollArea;

namespace zelmora::ui {

class OrderWidget;
class RebuildEvents;

class OrdersGrid final : public Screen {
  Q_OBJECT

 public:
  static constexpr int spacing = 8;
  static constexpr int sideMargin = 7;
  static constexpr int firstRowSpace = 65;
  static constexpr int lastCardMargin = 40;

  OrdersGrid(AppStateModel& model, int period, RebuildEvents* rebuildEvents, QWidget* parent = nullptr);
  ~OrdersGrid() override;

  // The page's choice of a period: the grid shows that period's cards.
  void setPeriod(int period);
  int period() const { return _period; }

  // 1 or 2 columns on a phone (shortest side below 600), 2 or 3 on a tablet.
  static int columnsFor(QSize screen);
  int columns() const { return _columns; }
  int cardCount() const { return int(_order.size()); }
  // The cards in display order.
  std::vector<OrderWidget*> cards() const;
  OrderWidget* card(const QString& key) const;
  QLabel* emptyText() const { return _emptyText; }
  QScrollArea* scrollArea() const { return _scroll; }
  // Grid rebuilds run, and cards built anew (made or rebuilt) by them.
  int gridBuildCount() const { return _gridBuilds; }
  int cardBuildsLastRebuild() const { return _cardBuildsLast; }

  // Builds at once what a notice would build on the next turn.
  void rebuildNow() { rebuild(); }

 protected:
  void rebuild() override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _buildOrders(const sales::OrderList& orders, bool phone);
  void _layoutCards();

  AppStateModel& _model;
  int _period;
  RebuildEvents* _rebuildEvents;
  QScrollArea* _scroll;
  QWidget* _content;
  QLabel* _emptyText;
  std::map<QString, OrderWidget*> _cards;
  std::vector<QString> _order;
  int _columns = 3;
  int _laidOutWidth = -1;
  int _gridBuilds = 0;
  int _cardBuildsLast = 0;
  bool _layingOut = false;
};

}  // namespace zelmora::ui
