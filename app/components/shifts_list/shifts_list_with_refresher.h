#pragma once
// The finances tab's pull-to-refresh list of cash shifts, one ShiftListItem
// per shift of the state's finances list, filtered by the organization the
// bottom bar names. Cards keep their state (expanded, loaded totals) across
// repaints and are made only as the list scrolls to them.
//
//   auto* list = new ShiftsListWithRefresher(model);
//   list->loadShifts(true);  // shows the indicator as a pull would

#include "components/screen.h"
#include "records/sales_fwd.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace zelmora::ui {

class PullToRefresh;
class ShiftListItem;

class ShiftsListWithRefresher final : public Screen {
  Q_OBJECT

 public:
  // Cards made at once (a screenful), and again each time the list nears their end.
  static constexpr int cardsPerBatch = 12;

  explicit ShiftsListWithRefresher(AppStateModel& model, QWidget* parent = nullptr);
  ~ShiftsListWithRefresher() override;

  // With `showReload`: repaints and shows the indicator as a pull does (the
  // indicator runs the plain load); nothing more while it refreshes. Without:
  // the state's load, its shifts into the state, then a repaint.
  QCoro::Task<void> loadShifts(bool showReload = false);
  // The top bar's range changed: a reload, or, while one runs, one more
  // once it ends (for the range the bar shows then).
  void reloadForNewRange();

  PullToRefresh* refresher() const { return _refresher; }
  QScrollArea* scrollArea() const { return _scroll; }
  // The shifts listed, in order, and the cards made so far.
  const std::vector<std::shared_ptr<sales::Shift>>& shown() const { return _shown; }
  std::vector<ShiftListItem*> cards() const;
  ShiftListItem* cardOf(const QString& shiftTechnicalName) const;
  int loadCount() const { return _loads; }
  void repaintNow() { rebuild(); }

 protected:
  void rebuild() override;
  void showEvent(QShowEvent* event) override;

 private:
  QCoro::Task<void> _refreshAction();
  void _addCards(int count);
  void _onScrolled();

  AppStateModel& _model;
  QScrollArea* _scroll = nullptr;
  QWidget* _content = nullptr;
  QVBoxLayout* _rows = nullptr;
  QWidget* _empty = nullptr;
  PullToRefresh* _refresher = nullptr;
  std::vector<std::shared_ptr<sales::Shift>> _shown;
  // By technical name: a card lives as long as its shift is listed.
  std::map<QString, QPointer<ShiftListItem>> _cards;
  int _made = 0;
  // The technical names of the cards made, in their places.
  std::vector<QString> _madeOrder;
  bool _firstShown = false;
  bool _reloadPending = false;
  int _loads = 0;
};

}  // namespace zelmora::ui
