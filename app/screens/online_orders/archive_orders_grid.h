#pragma once
// The order archive's grid: the archived orders of the top bar's period that
// the staff member may see, as archive cards in the online-orders grid's
// columns, only the bottom bar's organization when one is chosen. The list is
// empty until the first load ends; a load shown with the refresh indicator
// starts after the first frame and at each change of period, a pull loads
// too, and a load that a newer one cancelled changes nothing.

#include "components/screen.h"
#include "records/order.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

class QLabel;
class QScrollArea;

namespace zelmora::ui {

class ArchiveOrderWidget;
class PullToRefresh;

class ArchiveOrdersGrid final : public Screen {
  Q_OBJECT

 public:
  explicit ArchiveOrdersGrid(AppStateModel& model, QWidget* parent = nullptr);
  ~ArchiveOrdersGrid() override;

  // With `showReload` the refresh indicator shows while the load runs.
  QCoro::Task<void> loadArchiveOrders(bool showReload = false);

  const sales::OrderList& orders() const { return _orders; }
  bool loaded() const { return _loaded; }
  bool isLoading() const { return _running > 0; }
  int columns() const { return _columns; }
  std::vector<ArchiveOrderWidget*> cards() const;
  QLabel* emptyText() const { return _emptyText; }
  QScrollArea* scrollArea() const { return _scroll; }
  PullToRefresh* refresher() const { return _refresher; }
  void rebuildNow() { rebuild(); }

 Q_SIGNALS:
  void loadsSettled();

 protected:
  void rebuild() override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QCoro::Task<void> _load();
  void _buildOrders(const sales::OrderList& orders);
  void _layoutCards();

  AppStateModel& _model;
  sales::OrderList _orders;
  bool _loaded = false;
  int _running = 0;
  QScrollArea* _scroll;
  QWidget* _content;
  QLabel* _emptyText;
  PullToRefresh* _refresher;
  std::map<QString, ArchiveOrderWidget*> _cards;
  std::vector<QString> _order;
  int _columns = 3;
  int _laidOutWidth = -1;
  bool _layingOut = false;
};

}  // namespace zelmora::ui
