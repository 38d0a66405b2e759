#pragma once
// The delivery statistics tab ("Доставки"): the staff member's name over one
// card with the figures of the top bar's period and the chosen organization:
// deliveries and their change against yesterday, orders in transit,
// delivered orders, the signed-in courier's own orders, the highest income
// for one order and the total courier income. The figures live in the app
// state; the page loads them at every showing, on a pull (the card stays),
// and with its progress indicator after a change of period or organization.
// A failed load shows no message and ends the loading state.

#include "screens/common/list_tab_page.h"
#include "utils/date_time.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <memory>
#include <optional>

class QLabel;
class QScrollArea;

namespace zelmora::checks {
class ChecksRepository;
}

namespace zelmora::ui {

class LoadingWidget;
class PullToRefresh;

class DeliveryStatsPage final : public ListTabPage {
  Q_OBJECT

 public:
  DeliveryStatsPage(AppStateModel& model, RebuildEvents* rebuildEvents, QWidget* parent = nullptr);
  ~DeliveryStatsPage() override;

  // Loads after the current frame (no busy state).
  void onTabSelected() override;
  // With `reloadNeeded` the page shows its progress indicator until the load ends.
  QCoro::Task<void> loadDeliveryStatistics(bool reloadNeeded = false);

  bool isBusy() const { return _busy; }
  QScrollArea* scrollArea() const { return _scroll; }
  PullToRefresh* refresher() const { return _refresher; }
  LoadingWidget* loading() const { return _loading; }
  QWidget* card() const { return _card; }
  QString staffName() const;

 protected:
  void rebuild() override;
  void layoutBody() override;

 private:
  // What the card shows: it is built again only when this changes.
  struct CardShown {
    Json stats;
    DateTime begin;
    DateTime end;
    QString symbol;
    QString language;
    bool dark = false;
    int top = 0;
    int bottom = 0;
    bool operator==(const CardShown&) const = default;
  };
  CardShown _cardShown() const;
  QWidget* _buildStatsBlock();
  QWidget* _buildDayOfWeekRow();
  QWidget* _buildHeaderTripleRow(const char* a, const char* b, const char* c, const char* name);
  QWidget* _buildNumbersTripleRow(QWidget* a, QWidget* b, QWidget* c, const char* name);

  bool _busy = true;
  bool _dark = false;
  std::shared_ptr<checks::ChecksRepository> _checksRepository;
  // Raised by each load: only the newest one stores its answer.
  std::shared_ptr<quint64> _loadGeneration;
  QScrollArea* _scroll = nullptr;
  PullToRefresh* _refresher = nullptr;
  LoadingWidget* _loading = nullptr;
  QWidget* _card = nullptr;
  std::optional<CardShown> _shownCard;
};

}  // namespace zelmora::ui
