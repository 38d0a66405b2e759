#pragma once
// The inventory checklists of the cloud as cards, in 1, 2 or 4 columns by
// the screen's form, with the pull-down reload and, under a staff token, the
// bottom bar's organization switch (which filters nothing here).

#include "components/list_page_frame.h"
#include "components/page_screen.h"
#include "records/inventory_checklist.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QPointer>

#include <map>
#include <vector>

class QGridLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace zelmora::ui {

class InventoryItemWidget;
class MenuBottomLiquid;
class PullToRefresh;

// Phone (shortest side below 600): 2 in landscape, else 1; tablet: 4 in landscape, else 2.
int inventoryColumns(const QSize& screen);

class InventoriesPage final : public PageScreen {
  Q_OBJECT

 public:
  explicit InventoriesPage(AppStateModel& model, QWidget* parent = nullptr);
  ~InventoriesPage() override;

  // With `showReload` the indicator comes up as a pull's would (when the list
  // is shown) and runs the load; a reload asked while one runs follows it.
  QCoro::Task<void> loadInventories(bool showReload = false);
  const stock::InventoryChecklistList& checklists() const { return _checklists; }
  std::vector<InventoryItemWidget*> cards() const;
  int columns() const { return _columns; }
  bool isLoading() const { return _loading; }
  int loadCount() const { return _loads; }
  PullToRefresh* refresher() const { return _refresher; }
  QLabel* emptyLabel() const { return _empty; }
  MenuBottomLiquid* menuBottom() const { return _listFrame.bottomBar(); }

 protected:
  void rebuild() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QCoro::Task<void> _runLoads();
  void _takeChecklists(stock::InventoryChecklistList fresh);
  void layoutCards();

  AppStateModel& _model;
  stock::InventoryChecklistList _checklists;
  bool _loading = false;
  bool _reloadQueued = false;
  int _loads = 0;
  int _columns = 1;
  ListPageFrame _listFrame;
  QScrollArea* _scroll = nullptr;
  QWidget* _content = nullptr;
  QLabel* _empty = nullptr;
  PullToRefresh* _refresher = nullptr;
  std::map<const stock::InventoryChecklist*, QPointer<InventoryItemWidget>> _cards;
  std::vector<const stock::InventoryChecklist*> _laidOut;
  int _laidOutColumns = 0;
};

}  // namespace zelmora::ui
