#pragma once
// One day of the staff schedule as the cloud stores it. The staff-shift map
// stays the decoded JSON object (key: a staff member's `_id`), so the grid
// can mark and change entries in place; readers decode one entry into a
// StaffShift when they need it.

#include "records/record_types.h"
#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::staff {

// One member's shift on a day. The flags are set only by the JSON value true.
class StaffShift {
 public:
  std::optional<QString> cookingPlaceId;
  std::optional<sales::Number> startHour;
  std::optional<sales::Number> startMinute;
  std::optional<sales::Number> endHour;
  std::optional<sales::Number> endMinute;
  std::optional<QString> organizationId;
  bool vacation = false;
  bool leader = false;
  bool selected = false;

  // Fails with JsonReadError on an id that is not text or a time part that is not a number.
  static StaffShift fromJson(const Json& json);
  // All nine keys in field order.
  Json toJson() const;
  QString toString() const;
  // "09:00-18:30"; empty unless all four parts are there. Only whole numbers are padded.
  QString timeText() const;
};

class ScheduleItem {
 public:
  QString id;  // `_id`
  QString cloudPrefix;
  DateTime date;  // only its calendar day counts
  sales::JsonPtr staffShiftsMap;  // as read; none for an absent or null map

  // `cloudPrefix` and `date` must be texts and the date must parse.
  static std::shared_ptr<ScheduleItem> fromJson(const Json& json, const QString& id);
  // `_id`, cloudPrefix, date ("2024-03-05 00:00:00.000", never a "Z"), staffShiftsMap.
  Json toJson() const;
  std::shared_ptr<ScheduleItem> makeCopy() const;
  QString toString() const;

  // The entry of `staffId`, or nullptr.
  const Json* entry(const QString& staffId) const;
  Json* entry(const QString& staffId);
  bool isOnDay(int year, int month, int day) const {
    return date.year() == year && date.month() == month && date.day() == day;
  }
};

using ScheduleItemPtr = std::shared_ptr<ScheduleItem>;
using ScheduleList = std::vector<ScheduleItemPtr>;

// What the edit sheet sends for one selected cell and the grid applies afterwards.
struct ScheduleChangedCell {
  QString id;  // the day's `_id`
  QString staffId;
  std::optional<QString> organizationId;
  std::optional<sales::Number> startHour;
  std::optional<sales::Number> startMinute;
  std::optional<sales::Number> endHour;
  std::optional<sales::Number> endMinute;
  std::optional<bool> leader;
  std::optional<QString> cookingPlaceId;
  std::optional<bool> vacation;

  // The ten keys in this order, absent values as null.
  Json toJson() const;
};

}  // namespace zelmora::staff
