#pragma once
// The kitchen tab's grid: the window of kitchen checks (AppStateModel's
// recentChecks) in blocks of 12 with stable keys, one to three columns, one
// card per check. The cook pulls past either end to load newer or older
// checks; a pill at the edge invites, shows the loading and how many came,
// and after a load the window is trimmed back without moving what is in view.
// The grid asks for the first page itself whenever the paging was reset.

#include "components/screen.h"
#include "records/sales_fwd.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QLabel;

namespace zelmora::ui {

class KitchenEdgePill;
class KitchenItemWidget;
class KitchenScrollView;
class LoadingWidget;
struct KitchenScrollEvent;

class KitchenGrid final : public Screen {
  Q_OBJECT

 public:
  explicit KitchenGrid(AppStateModel& model, QWidget* parent = nullptr);
  ~KitchenGrid() override;

  // Forgets a pull and jumps to the top (the page calls it after a new period).
  void resetScrollToTop();

  // ---- What the grid shows (tests and the page read it) ----
  KitchenScrollView* scrollView() const { return _scroll; }
  int columns() const { return _columns; }
  // Block keys of the window, in order (a block whose checks are all filtered out included).
  const std::vector<QString>& blockKeysInOrder() const { return _blockOrder; }
  QWidget* blockBox(const QString& key) const;
  KitchenItemWidget* card(const QString& checkTechnicalName) const;
  int cardCount() const { return int(_cards.size()); }
  QLabel* emptyText() const { return _emptyText; }
  LoadingWidget* spinner() const { return _spinner; }
  KitchenEdgePill* pill(const QString& direction) const;

  bool initialLoading() const { return _initialLoading; }
  bool edgeLoading() const { return _edgeLoading; }
  bool edgeArmed() const { return _edgeArmed; }
  double edgeDistance() const { return _edgeDistance; }
  const std::optional<QString>& edgeDirection() const { return _edgeDirection; }
  const std::optional<QString>& loadedDirection() const { return _loadedDirection; }
  int loadedCount() const { return _loadedCount; }
  int edgeOverlayTick() const { return _edgeOverlayTick; }
  int gridBuildCount() const { return _gridBuilds; }

 protected:
  void rebuild() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool _shown() const;
  bool _tokenPresent() const;
  void _didChangeDependencies();
  void _build();
  void _buildKitchenChecks();
  KitchenItemWidget* _buildKitchenItem(std::shared_ptr<sales::Check> check, QWidget* block);
  void _handleScrollNotification(const KitchenScrollEvent& event);
  void _forgetPull();
  QCoro::Task<void> _requestFirstPage(qint64 generation);
  QCoro::Task<void> _loadKitchenPage(QString direction);
  void _startEdgeLoad(const QString& direction);
  void _refreshEdgeOverlay();
  void _applyEdgeOverlay();
  void _placeOverlays();

  AppStateModel& _model;
  KitchenScrollView* _scroll;
  QLabel* _emptyText;
  LoadingWidget* _spinner;
  KitchenEdgePill* _newerPill;
  KitchenEdgePill* _olderPill;
  std::map<QString, QPointer<QWidget>> _blockKeys;
  std::vector<QString> _blockOrder;
  std::map<QString, KitchenItemWidget*> _cards;
  int _columns = 2;
  bool _isDarkMode = false;
  const void* _builtTexts = nullptr;
  bool _repaintAllCards = false;
  bool _building = false;
  bool _adjustingScroll = false;
  int _loadRequest = 0;
  std::optional<qint64> _seenGeneration;
  std::optional<qint64> _initialLoadGeneration;
  bool _initialLoading = false;
  bool _edgeLoading = false;
  bool _edgeLoadingShown = false;
  std::optional<QString> _edgeLoadDirection;
  std::optional<QString> _edgeDirection;
  double _edgeDistance = 0;
  bool _edgeArmed = false;
  std::optional<QString> _loadedDirection;
  int _loadedCount = 0;
  ClockTimer* _loadedBadgeTimer;
  int _edgeOverlayTick = 0;
  bool _edgeOverlayRefreshScheduled = false;
  int _gridBuilds = 0;
};

}  // namespace zelmora::ui
