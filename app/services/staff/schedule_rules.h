#pragma once
// The rules of the schedule grid and its edit sheet, apart from the widgets:
// the column order, today's row, the selection kept in the days' staff-shift
// maps, the changed cells of a save or a clear and how the grid applies them.

#include "records/schedule_item.h"

#include <QDate>
#include <QString>

#include <memory>
#include <vector>

namespace zelmora::sales {
class StaffMember;
}

namespace zelmora::staff {

using StaffMemberPtr = std::shared_ptr<sales::StaffMember>;

// Two members that both have `orderInSchedule` go by it, any other pair by
// name. That order is not transitive, so the sort is one that any comparison
// keeps well defined (an insertion sort: the columns are few).
bool scheduleStaffBefore(const sales::StaffMember& a, const sales::StaffMember& b);
void sortScheduleStaff(std::vector<StaffMemberPtr>& members);

// The last day on `today`'s calendar day; 0 when none is.
int scheduleTodayRow(const ScheduleList& days, const QDate& today);
// The row the grid opens at: three above today's, never above the first.
int scheduleStartRow(int todayRow);

bool anyScheduleCellSelected(const ScheduleList& days);
// Toggles the selection mark of `staffId` on `day`, creating the map and the entry as needed.
void toggleScheduleCell(ScheduleItem& day, const QString& staffId);
bool scheduleCellSelected(const ScheduleItem& day, const QString& staffId);

struct ScheduleSelectedCell {
  ScheduleItemPtr day;
  QString staffMemberId;
};
// Every selected entry, day by day in the grid's order and in each map's order.
std::vector<ScheduleSelectedCell> selectedScheduleCells(const ScheduleList& days);
// Writes the changed cells into the days' maps (entries that exist only),
// unselected; true when any entry changed.
bool applyScheduleChanges(const ScheduleList& days, const std::vector<ScheduleChangedCell>& cells);

// The edit sheet's form: texts as typed, empty ids for none.
struct ScheduleForm {
  QString organizationId;
  QString cookingPlaceId;
  bool leader = false;
  bool vacation = false;
  QString startHour;
  QString startMinute;
  QString endHour;
  QString endMinute;
};
// From the first selected cell's entry (an empty form without one).
ScheduleForm prefilledScheduleForm(const std::vector<ScheduleSelectedCell>& cells);
// Leave is always valid; otherwise a venue and four whole numbers in range.
bool scheduleFormValid(const ScheduleForm& form);
std::vector<ScheduleChangedCell> savedScheduleCells(const std::vector<ScheduleSelectedCell>& cells,
                                                    const ScheduleForm& form);
// Every value null: the cells show empty.
std::vector<ScheduleChangedCell> clearedScheduleCells(const std::vector<ScheduleSelectedCell>& cells);
// "Изменение 1 смены", "Изменение N смен" (Russian; shown through the message translation).
QString scheduleEditTitle(int count);

}  // namespace zelmora::staff
