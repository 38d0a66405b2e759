#pragma once
// The sales statistics tab ("Продажи", staff sessions with the finance
// right): the cloud's figures of the top bar's range and the organization of
// the bottom bar ("Все" for all), kept in the state and shown as the
// dashboard of coloured blocks; the best-selling products only on request.
// Loads are not serialised: the newest one decides what is shown and when the
// placeholders end. The page repaints on its own flags, not on the state's
// notices.

#include "screens/common/list_tab_page.h"
#include "utils/task_fwd.h"

#include <memory>

class QScrollArea;
class QVBoxLayout;

namespace zelmora::checks {
class ChecksRepository;
}

namespace zelmora::ui {

class PullToRefresh;

class StatisticsPage final : public ListTabPage {
  Q_OBJECT

 public:
  StatisticsPage(AppStateModel& model, RebuildEvents* rebuildEvents, bool staffSession, QWidget* parent = nullptr);
  ~StatisticsPage() override;

  // After the next frame, a full reload.
  void onTabSelected() override;
  // Full reload (true, reloadNeeded), quiet reload (true) or the product load (false).
  QCoro::Task<void> loadStatistics(bool restrictDetailed, bool reloadNeeded = false);
  // "ЗАГРУЗИТЬ ДАННЫЕ": the product placeholder, then the product load.
  void loadProducts();

  bool isLoading() const { return _isLoading; }
  bool isLoadingProducts() const { return _isLoadingProducts; }
  PullToRefresh* refresher() const { return _refresher; }
  QWidget* dashboard() const { return _dashboard; }
  void repaintNow() { rebuild(); }

 protected:
  void rebuild() override;
  void layoutBody() override;

 private:
  QWidget* _buildDayOfWeekRow(QWidget* parent);
  QWidget* _buildLeftBlock(QWidget* parent);
  QWidget* _buildRightBlock(QWidget* parent);
  QWidget* _buildStatsBlock(QWidget* parent);
  QWidget* _buildPaymentsBlock(QWidget* parent);
  QWidget* _buildYandexBlock(QWidget* parent);
  QWidget* _buildExpensesBlock(QWidget* parent);
  QWidget* _buildWholesaleStatsBlock(QWidget* parent);
  QWidget* _buildProductsStatsBlock(QWidget* parent);
  QWidget* _buildLoadProductStatsButton(QWidget* parent);
  void _buildDashboard();
  void _fullReload();

  bool _staffSession;
  bool _isLoading = false;
  bool _isLoadingProducts = false;
  // Each load's number; only the newest one's reply is taken.
  quint64 _generation = 0;
  std::shared_ptr<checks::ChecksRepository> _checksRepository;
  QScrollArea* _scroll = nullptr;
  QWidget* _dashboard = nullptr;
  PullToRefresh* _refresher = nullptr;
};

}  // namespace zelmora::ui
