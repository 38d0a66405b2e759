#include "services/staff/schedule_rules.h"

#include "records/staff_member.h"

#include <nlohmann/json.hpp>

namespace zelmora::staff {

namespace {

std::optional<sales::Number> wholeNumber(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return sales::Number(value);
}

bool fieldInRange(const QString& text, int max) {
  if (text.isEmpty()) return false;
  bool ok = false;
  const int value = text.toInt(&ok);
  return ok && value >= 0 && value <= max;
}

QString partText(const std::optional<sales::Number>& n) { return n ? n->toString() : QString(); }

std::optional<QString> idOrNone(const QString& id) { return id.isEmpty() ? std::nullopt : std::optional<QString>(id); }

}  // namespace

bool scheduleStaffBefore(const sales::StaffMember& a, const sales::StaffMember& b) {
  if (a.orderInSchedule && b.orderInSchedule) return a.orderInSchedule->toDouble() < b.orderInSchedule->toDouble();
  return a.name < b.name;
}

void sortScheduleStaff(std::vector<StaffMemberPtr>& members) {
  for (std::size_t i = 1; i < members.size(); ++i) {
    for (std::size_t j = i; j > 0 && scheduleStaffBefore(*members[j], *members[j - 1]); --j)
      std::swap(members[j], members[j - 1]);
  }
}

int scheduleTodayRow(const ScheduleList& days, const QDate& today) {
  int row = 0;
  for (std::size_t i = 0; i < days.size(); ++i)
    if (days[i]->isOnDay(today.year(), today.month(), today.day())) row = int(i);
  return row;
}

int scheduleStartRow(int todayRow) { return todayRow <= 3 ? 0 : todayRow - 3; }

bool anyScheduleCellSelected(const ScheduleList& days) {
  for (const ScheduleItemPtr& day : days) {
    if (!day->staffShiftsMap || !day->staffShiftsMap->is_object()) continue;
    for (const auto& [key, entry] : day->staffShiftsMap->items()) {
      (void)key;
      if (entry.is_object() && entry.value("selected", Json()) == Json(true)) return true;
    }
  }
  return false;
}

void toggleScheduleCell(ScheduleItem& day, const QString& staffId) {
  if (!day.staffShiftsMap || !day.staffShiftsMap->is_object()) day.staffShiftsMap = std::make_shared<Json>(Json::object());
  Json& map = *day.staffShiftsMap;
  const std::string key = u8(staffId);
  if (!map.contains(key) || !map[key].is_object()) map[key] = Json{{"selected", false}};
  Json& entry = map[key];
  const Json current = entry.value("selected", Json());
  entry["selected"] = current.is_null() ? true : !(current == Json(true));
}

bool scheduleCellSelected(const ScheduleItem& day, const QString& staffId) {
  const Json* entry = day.entry(staffId);
  return entry && entry->is_object() && entry->value("selected", Json()) == Json(true);
}

std::vector<ScheduleSelectedCell> selectedScheduleCells(const ScheduleList& days) {
  std::vector<ScheduleSelectedCell> out;
  for (const ScheduleItemPtr& day : days) {
    if (!day->staffShiftsMap || !day->staffShiftsMap->is_object()) continue;
    for (const auto& [key, entry] : day->staffShiftsMap->items())
      if (entry.is_object() && entry.value("selected", Json()) == Json(true)) out.push_back({day, qs(key)});
  }
  return out;
}

bool applyScheduleChanges(const ScheduleList& days, const std::vector<ScheduleChangedCell>& cells) {
  bool changed = false;
  for (const ScheduleChangedCell& cell : cells) {
    const Json sent = cell.toJson();
    for (const ScheduleItemPtr& day : days) {
      if (day->id != cell.id) continue;
      Json* entry = day->entry(cell.staffId);
      if (!entry) continue;
      Json next = Json::object();
      next["selected"] = false;
      for (const char* key : {"organizationId", "startHour", "startMinute", "endHour", "endMinute", "leader",
                              "cookingPlaceId", "vacation"})
        next[key] = sent[key];
      *entry = std::move(next);
      changed = true;
    }
  }
  return changed;
}

ScheduleForm prefilledScheduleForm(const std::vector<ScheduleSelectedCell>& cells) {
  ScheduleForm form;
  if (cells.empty()) return form;
  const Json* entry = cells.front().day->entry(cells.front().staffMemberId);
  if (!entry) return form;
  const StaffShift shift = StaffShift::fromJson(*entry);
  form.organizationId = shift.organizationId.value_or(QString());
  form.cookingPlaceId = shift.cookingPlaceId.value_or(QString());
  form.startHour = partText(shift.startHour);
  form.startMinute = partText(shift.startMinute);
  form.endHour = partText(shift.endHour);
  form.endMinute = partText(shift.endMinute);
  form.leader = shift.leader;
  form.vacation = shift.vacation;
  return form;
}

bool scheduleFormValid(const ScheduleForm& form) {
  if (form.vacation) return true;
  if (form.organizationId.isEmpty()) return false;
  return fieldInRange(form.startHour, 23) && fieldInRange(form.startMinute, 59) && fieldInRange(form.endHour, 23) &&
         fieldInRange(form.endMinute, 59);
}

std::vector<ScheduleChangedCell> savedScheduleCells(const std::vector<ScheduleSelectedCell>& cells,
                                                    const ScheduleForm& form) {
  std::vector<ScheduleChangedCell> out;
  out.reserve(cells.size());
  for (const ScheduleSelectedCell& cell : cells) {
    ScheduleChangedCell c;
    c.id = cell.day->id;
    c.staffId = cell.staffMemberId;
    if (form.vacation) {
      c.vacation = true;
    } else {
      c.organizationId = idOrNone(form.organizationId);
      c.startHour = wholeNumber(form.startHour);
      c.startMinute = wholeNumber(form.startMinute);
      c.endHour = wholeNumber(form.endHour);
      c.endMinute = wholeNumber(form.endMinute);
      c.leader = form.leader;
      c.cookingPlaceId = idOrNone(form.cookingPlaceId);
      c.vacation = false;
    }
    out.push_back(std::move(c));
  }
  return out;
}

std::vector<ScheduleChangedCell> clearedScheduleCells(const std::vector<ScheduleSelectedCell>& cells) {
  std::vector<ScheduleChangedCell> out;
  out.reserve(cells.size());
  for (const ScheduleSelectedCell& cell : cells) out.push_back({cell.day->id, cell.staffMemberId});
  return out;
}

QString scheduleEditTitle(int count) {
  return count == 1 ? QStringLiteral("Изменение %1 смены").arg(count) : QStringLiteral("Изменение %1 смен").arg(count);
}

}  // namespace zelmora::staff
