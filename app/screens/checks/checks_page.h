#pragma once
// The checks tab ("Чеки"): the app bar with the terminal's name (the staff
// member's in a staff session), the journal list between the shared date bar
// and the floating bottom bar with the organization choice (staff token only),
// the staff filter and the search field. The search reaches the list after
// 350 ms without typing.

#include "components/page_frame.h"
#include "components/tab_page.h"

#include <QPointer>

namespace zelmora {
class AppStateModel;
}

namespace zelmora::ui {

class ChecksListWithRefresher;
class MenuBottomLiquid;
class MenuTop;

class ChecksPage final : public TabPage {
  Q_OBJECT

 public:
  ChecksPage(AppStateModel& model, RebuildEvents* rebuildEvents, QWidget* parent = nullptr);
  ~ChecksPage() override;

  void onTabSelected() override;
  ChecksListWithRefresher* list() const;
  MenuTop* menuTop() const { return _menuTop; }
  MenuBottomLiquid* menuBottom() const;
  AppBar* appBar() const { return _frame.appBar(); }
  bool windowStartsAtNewest() const { return _atNewest; }
  const QString& searchText() const { return _searchText; }

  // The bar's search field changed.
  void onSearchChanged(const QString& text);
  // The date bar or a filter changed: the journal loads again from the top.
  void reload();

 protected:
  void rebuild() override;
  void paintEvent(QPaintEvent*) override { PageFrame::paintBackground(this); }

 private:
  void layoutBody();
  void setBottomBar();

  AppStateModel& _model;
  PageFrame _frame;
  QWidget* _body;
  QPointer<ChecksListWithRefresher> _list;
  MenuTop* _menuTop;
  QPointer<MenuBottomLiquid> _menuBottom;
  bool _bottomForStaffToken = false;
  bool _atNewest = true;
  QString _searchText;
};

}  // namespace zelmora::ui
