#pragma once
// The staff schedule page the settings card "РАСПИСАНИЕ СМЕН" opens: the
// filter buttons (ONLY ME and the roles that have members), the grid of days
// by staff members and, for schedule administrators, cell selection and the
// CHANGE button that opens the edit sheet. The selection lives in the days'
// staff-shift maps, so it survives a change of filter.

#include "components/page_screen.h"
#include "records/schedule_item.h"
#include "services/staff/schedule_rules.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QPointer>

#include <memory>
#include <vector>

class QHBoxLayout;
class QPushButton;
class QScrollArea;

namespace zelmora::sales {
class Role;
class StaffMember;
}  // namespace zelmora::sales

namespace zelmora::ui {

class LoadingWidget;
class ScheduleGridView;
class Route;

class SchedulePage final : public PageScreen {
  Q_OBJECT

 public:
  explicit SchedulePage(AppStateModel& model, QWidget* parent = nullptr);
  ~SchedulePage() override;

  // The first load; a load that another list load supersedes starts again
  // while the page is on top (the page has no reload of its own).
  QCoro::Task<void> loadSchedule();
  std::vector<std::shared_ptr<sales::StaffMember>> getStaffMembersFiltered() const;
  // ONLY ME and the roles with members, in order.
  std::vector<QPushButton*> buildRoleButtons();
  bool areAnyCellsSelected() const;
  void selectCell(int columnIndex, int rowIndex);
  std::vector<staff::ScheduleSelectedCell> getSelectedData() const;
  void applyDataAndClearSelected(const std::vector<staff::ScheduleChangedCell>& changedData);
  // Opens the edit sheet on the selected cells.
  Route* openEditSheet();

  bool loading() const { return _loading; }
  bool selectionMode() const { return _selectionMode; }
  int todayRow() const { return _todayRow; }
  int loadCount() const { return _loads; }
  const staff::ScheduleList& days() const { return _days; }
  const std::vector<std::shared_ptr<sales::Role>>& roles() const { return _roles; }
  const std::shared_ptr<sales::Role>& selectedRole() const { return _selectedRole; }
  void selectRole(std::shared_ptr<sales::Role> role);
  ScheduleGridView* grid() const { return _grid; }
  QPushButton* changeButton() const { return _change; }
  std::vector<QPushButton*> filterButtons() const { return _filterButtons; }

 protected:
  void rebuild() override;
  void showEvent(QShowEvent* event) override;

 private:
  bool _scheduleAdmin() const;
  bool _topmost() const;
  void _onLongPress(int row, int column);
  void _onTap(int row, int column);
  void _showGrid(bool scroll);
  void _showFilters();
  void _startLoad();

  AppStateModel& _model;
  // SchedulePageState
  bool _loading = true;
  bool _selectionMode = false;
  int _todayRow = 0;
  std::vector<std::shared_ptr<sales::StaffMember>> _staff;
  // The members the schedule shows, in its order.
  std::vector<std::shared_ptr<sales::StaffMember>> _visibleStaff(
      const std::vector<std::shared_ptr<sales::StaffMember>>& members) const;
  staff::ScheduleList _days;
  std::vector<std::shared_ptr<sales::Role>> _roles;
  std::shared_ptr<sales::Role> _selectedRole;
  bool _dark = false;

  int _loads = 0;
  int _loadGeneration = 0;
  bool _reloadWhenTop = false;
  QWidget* _bodyWidget = nullptr;
  QScrollArea* _filterScroll = nullptr;
  QWidget* _filterRow = nullptr;
  std::vector<QPushButton*> _filterButtons;
  ScheduleGridView* _grid = nullptr;
  LoadingWidget* _spinner = nullptr;
  QPushButton* _change = nullptr;
};

}  // namespace zelmora::ui
