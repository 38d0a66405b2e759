#pragma once
// The order archive, opened from the settings card "АРХИВ ЗАКАЗОВ": the
// archive grid between the date bar, whose change of period reloads the
// grid with its refresh indicator, and the bottom bar, whose organization
// choice (all organizations offered) only filters what was loaded.

#include "screens/common/list_tab_page.h"

namespace zelmora::ui {

class ArchiveOrdersGrid;

class ArchiveOrdersPage final : public ListTabPage {
  Q_OBJECT

 public:
  explicit ArchiveOrdersPage(AppStateModel& model, QWidget* parent = nullptr);
  ~ArchiveOrdersPage() override;

  ArchiveOrdersGrid* grid() const { return _grid; }

  static constexpr int sideMargin = 7;

 protected:
  void rebuild() override;
  void layoutBody() override;

 private:
  ArchiveOrdersGrid* _grid;
};

}  // namespace zelmora::ui
