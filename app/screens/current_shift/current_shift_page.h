#pragma once
// The cash-shift page: a left panel with one card per open shift and per
// latest closed shift, the closed-shift refresh with its progress and
// failure, and the opening block for units without an open shift; on
// tablets, while a shift is open, the right panel lists the transactions of
// the open shifts. Without the cash-register right, or on a terminal without
// its terminal token, the page is the restricted page.

#include "components/screen.h"
#include "records/sales_fwd.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace zelmora::ui {

class CurrentShiftItem;
class LoadingWidget;
class PageScreen;
class PullToRefresh;
class TransactionsListWithRefresher;

class CurrentShiftPage final : public Screen {
  Q_OBJECT

 public:
  // What the shift-opening flow plugs into the page: the opening block, shown
  // while a business unit has no open shift.
  struct Parts {
    std::function<QWidget*(CurrentShiftPage& page)> shiftOpeningBlock;
  };
  static Parts& parts();

  explicit CurrentShiftPage(AppStateModel& model, QWidget* parent = nullptr);
  ~CurrentShiftPage() override;

  AppStateModel& model() const { return _model; }
  // The cards, open shifts first, keyed "open:" / "closed:" + technical name.
  std::vector<std::pair<QString, CurrentShiftItem*>> cards() const;
  TransactionsListWithRefresher* transactionsList() const { return _transactions; }
  PullToRefresh* refresher() const { return _refresher; }
  bool isRefreshingClosedShifts() const { return _isRefreshingClosedShifts; }
  bool closedShiftsRefreshFailed() const { return _closedShiftsRefreshFailed; }
  double leftPanelWidth() const;

  QCoro::Task<void> _refreshClosedShifts();
  // A card closed its shift.
  void onShiftClosed();
  void repaintNow() { rebuild(); }

 protected:
  void rebuild() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  enum class Mode { none, noAccess, terminalOnly, shifts };
  void _buildShiftsFrame();
  void renderShifts();

  AppStateModel& _model;
  Mode _mode = Mode::none;
  QVBoxLayout* _outer = nullptr;
  QPointer<QWidget> _page;
  QWidget* _left = nullptr;
  QScrollArea* _leftScroll = nullptr;
  QVBoxLayout* _cardsColumn = nullptr;
  QWidget* _cardsHolder = nullptr;
  LoadingWidget* _progress = nullptr;
  QWidget* _failure = nullptr;
  QWidget* _openingHolder = nullptr;
  QPointer<QWidget> _openingBlock;
  QWidget* _right = nullptr;
  TransactionsListWithRefresher* _transactions = nullptr;
  PullToRefresh* _refresher = nullptr;
  std::map<QString, QPointer<CurrentShiftItem>> _cards;
  std::vector<QString> _order;
  bool _isRefreshingClosedShifts = false;
  bool _closedShiftsRefreshFailed = false;
};

}  // namespace zelmora::ui
