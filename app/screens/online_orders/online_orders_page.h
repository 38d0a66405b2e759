#pragma once
// The online-orders tab ("Заказы"): the app bar with the terminal's and the
// staff member's names, the cards of the chosen period (today, tomorrow,
// later) under a floating bar of period pills with their count badges, and
// the bottom bar's organization button. The page loads nothing: the sync
// passes poll the orders and keep the counts; the page rebuilds only when one
// of the values it shows changed.

#include "components/list_page_frame.h"
#include "components/page_frame.h"
#include "components/tab_page.h"
#include "state/app_state_model_fwd.h"

#include <QPointer>
#include <QString>

#include <array>
#include <optional>
#include <vector>

class QLabel;

namespace zelmora::ui {

class ElidedLabel;
class LoadingWidget;
class MenuBottomLiquid;
class OrdersGrid;
class PeriodPill;
class SimpleGlass;
class StaffNameLabel;

class OnlineOrdersPage final : public TabPage {
  Q_OBJECT

 public:
  OnlineOrdersPage(AppStateModel& model, RebuildEvents* rebuildEvents, QWidget* parent = nullptr);
  ~OnlineOrdersPage() override;

  int selectedPeriod() const { return _period; }
  void selectPeriod(int period);
  OrdersGrid* grid() const;
  LoadingWidget* loading() const;
  MenuBottomLiquid* menuBottom() const;
  ElidedLabel* staffName() const;
  QWidget* periodBar() const { return _periodBar; }
  // The pill of a period and its badge (none while the count is 0).
  QWidget* periodPill(int period) const;
  QLabel* periodBadge(int period) const;
  // Rebuilds that changed what the page shows.
  int pageBuildCount() const { return _builds; }

  void onStaffNameTapped();

  // What the page shows of the app state; it rebuilds when this changes.
  struct Shown {
    QString deviceMode;
    bool staffToken = false;
    bool terminalToken = false;
    QString terminalName;
    bool pinStaffList = false;
    const void* staff = nullptr;
    QString staffMemberName;
    std::vector<const void*> organizations;
    std::vector<const void*> cookingPlaces;
    std::optional<int> selectedOrganization;
    std::array<int, 3> counts{};
    std::array<bool, 3> waiting{};
    bool dark = false;
    QString language;
    bool operator==(const Shown&) const = default;
  };
  Shown shown() const;

 protected:
  void rebuild() override;
  void paintEvent(QPaintEvent*) override { PageFrame::paintBackground(this); }

 private:
  void _buildTimeBar(const Shown& s);
  void _layoutBody();
  void _showBottomBar(const Shown& s);

  AppStateModel& _model;
  PageFrame _frame;
  ListPageFrame _listFrame;
  QWidget* _body;
  StaffNameLabel* _staffName;
  QWidget* _periodBar;
  std::array<PeriodPill*, 3> _pills{};
  QPointer<OrdersGrid> _grid;
  QPointer<LoadingWidget> _loading;
  std::optional<Shown> _last;
  int _period = 0;
  int _builds = 0;
};

}  // namespace zelmora::ui
