#pragma once
// The checks tab ("Чеки"): the app bar with the terminal's name (the staff
// member's in a staff session), the journal list between the shared date bar
// and the floating bottom bar with the organization choice (staff token only),
// the staff filter and the search field. The search reaches the list after
// 350 ms without typing.

#include "screens/common/list_tab_page.h"

namespace zelmora::ui {

class ChecksListWithRefresher;

class ChecksPage final : public ListTabPage {
  Q_OBJECT

 public:
  ChecksPage(AppStateModel& model, RebuildEvents* rebuildEvents, QWidget* parent = nullptr);
  ~ChecksPage() override;

  void onTabSelected() override;
  ChecksListWithRefresher* list() const;
  bool windowStartsAtNewest() const { return _atNewest; }
  const QString& searchText() const { return _searchText; }

  // The bar's search field changed.
  void onSearchChanged(const QString& text);
  // The date bar or a filter changed: the journal loads again from the top.
  void reload();

 protected:
  void rebuild() override;
  void layoutBody() override;

 private:
  QPointer<ChecksListWithRefresher> _list;
  bool _atNewest = true;
  QString _searchText;
};

}  // namespace zelmora::ui
