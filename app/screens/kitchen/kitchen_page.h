#pragma once
// The kitchen tab ("Раздача"): the app bar with the terminal's and the staff
// member's names, the kitchen grid under the shared date bar and above the
// shared bottom bar of list pages. The grid shows once a staff member is
// signed in and the organizations and cooking places are loaded.

#include "screens/common/list_tab_page.h"

namespace zelmora::ui {

class ElidedLabel;
class KitchenGrid;
class StaffNameLabel;
class LoadingWidget;

class KitchenPage final : public ListTabPage {
  Q_OBJECT

 public:
  KitchenPage(AppStateModel& model, RebuildEvents* rebuildEvents, QWidget* parent = nullptr);
  ~KitchenPage() override;

  KitchenGrid* grid() const;
  ElidedLabel* staffName() const;

  // The date bar's callback after every choice of a period.
  void onPeriodChanged();
  // The staff member's name was tapped.
  void onStaffNameTapped();

 protected:
  void rebuild() override;
  void layoutBody() override;

 private:
  void showBottomBar(bool shown);

  StaffNameLabel* _staffName;
  QPointer<KitchenGrid> _grid;
  QPointer<LoadingWidget> _loading;
};

}  // namespace zelmora::ui
