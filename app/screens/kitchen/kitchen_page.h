#pragma once
// The kitchen tab ("Раздача"): the app bar with the terminal's and the staff
// member's names, the kitchen grid under the shared date bar and above the
// shared bottom bar of list pages. The grid shows once a staff member is
// signed in and the organizations and cooking places are loaded.

#include "components/page_frame.h"
#include "components/tab_page.h"

#include <QPointer>

namespace zelmora {
class AppStateModel;
}

namespace zelmora::ui {

class ElidedLabel;
class KitchenGrid;
class LoadingWidget;
class MenuBottomLiquid;
class MenuTop;

class KitchenPage final : public TabPage {
  Q_OBJECT

 public:
  KitchenPage(AppStateModel& model, RebuildEvents* rebuildEvents, QWidget* parent = nullptr);
  ~KitchenPage() override;

  KitchenGrid* grid() const;
  MenuTop* menuTop() const { return _menuTop; }
  MenuBottomLiquid* menuBottom() const;
  ElidedLabel* staffName() const { return _staffName; }
  AppBar* appBar() const { return _frame.appBar(); }

  // The date bar's callback after every choice of a period.
  void onPeriodChanged();
  // The staff member's name was tapped.
  void onStaffNameTapped();

 protected:
  void rebuild() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent*) override { PageFrame::paintBackground(this); }

 private:
  void layoutBody();
  void fitStaffName();
  void setBottomBar(bool shown);

  AppStateModel& _model;
  PageFrame _frame;
  QWidget* _body;
  ElidedLabel* _staffName;
  QPointer<KitchenGrid> _grid;
  QPointer<LoadingWidget> _loading;
  MenuTop* _menuTop;
  QPointer<MenuBottomLiquid> _menuBottom;
  bool _bottomForStaffToken = false;
};

}  // namespace zelmora::ui
