#pragma once
// The geometry of a reservations timeline: one row per table of an
// organization's day, reservations packed into lanes so that overlapping
// ones never cover each other, block positions in logical pixels, the slot
// selection rules and the opening scroll offset. Pure: the day, the venue's
// zone and "now" come in. Every minute is read on the venue's wall clock, so
// a 19:00 reservation of a Moscow venue sits at 19:00 on a terminal in any zone.

#include "records/guest_hall.h"
#include "records/guest_table.h"
#include "records/sales_fwd.h"
#include "utils/date_time.h"

#include <QDate>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::reservations {

namespace timeline {
inline constexpr double hourWidth = 90.0;  // 1.5 pixels a minute
inline constexpr int hoursPerDay = 24;
inline constexpr double dayWidth = hourWidth * hoursPerDay;
inline constexpr double nameColumnWidth = 90.0;
inline constexpr double headerHeight = 40.0;
inline constexpr double baseLaneHeight = 40.0;
inline constexpr double blockInset = 4.0;  // above a block in its lane; twice that off its height
inline constexpr int minutesPerDay = 1440;
// A lane may run 16 minutes past midnight: an order's marker keeps that much.
inline constexpr int laneEndCap = minutesPerDay + 16;
inline constexpr int orderLaneMinutes = 16;
inline constexpr double orderMarkerWidth = 24.0;
inline constexpr double minimumTextWidth = 45.0;
// Opening at 09:00 when the day holds nothing.
inline constexpr int defaultStartMinute = 540;
}  // namespace timeline

// A venue's day: its date on the venue's clock and the zone that clock reads.
struct VenueDay {
  QDate date;
  std::optional<QString> zone;

  DateTime start() const;      // the instant of its midnight
  DateTime nextStart() const;  // the instant of the next midnight
  // The instant of `hour`:00 on this day's wall clock.
  DateTime atHour(int hour) const;
};

// The venue's date of an instant.
QDate venueDate(const DateTime& instant, const std::optional<QString>& zone);

// Minutes after the day's midnight on the venue's clock: 0 for a start before
// the day; an end at or after the next midnight is 1440; no end is the start.
int timelineStartMinute(const sales::Reservation& reservation, const VenueDay& day);
int timelineEndMinute(const sales::Reservation& reservation, const VenueDay& day);

// The key of a row: a table id, "orders" for the orders' row, none for table
// reservations without a table.
std::optional<QString> timelineRowKey(const sales::Reservation& reservation);
inline constexpr auto ordersRowKey = "orders";

struct TimelineBlock {
  std::shared_ptr<sales::Reservation> reservation;
  int lane = 0;
  int startMinute = 0;
  int endMinute = 0;
  bool order = false;
  // Within the row, from the start of the day's hours; the order marker's box is centred on its start.
  double left = 0;
  double width = 0;
};

struct TimelineRow {
  std::optional<QString> key;
  QString label;          // the table name; "orders" and "no table" rows get theirs from the caller's texts
  QString hallName;
  bool ordersRow = false;
  bool noTableRow = false;
  std::shared_ptr<sales::GuestTable> table;  // the table that takes slot taps, or none
  std::vector<TimelineBlock> blocks;         // in start order
  int lanes = 1;
  double top = 0;     // below the header
  double height = 0;  // lanes × lane height
};

struct TimelineRowsInput {
  VenueDay day;
  QString organizationId;
  std::optional<QString> hallId;
  std::vector<std::shared_ptr<sales::Reservation>> reservations;
  const std::vector<std::shared_ptr<sales::GuestTable>>* tables = nullptr;  // the state's whole list
  const std::vector<std::shared_ptr<sales::GuestHall>>* halls = nullptr;    // every hall, all organizations
  QString ordersLabel;   // "Заказы"
  QString noTableLabel;  // "Без стола"
  double laneHeight = timeline::baseLaneHeight;
};

// Rows in display order: those with reservations first (the row without a
// table last among them), then by hall name and label (numbers as numbers),
// each packed into lanes, placed one under the other.
std::vector<TimelineRow> buildTimelineRows(const TimelineRowsInput& input);

// Packs one row's blocks (sorted by start) into lanes; answers the lane count.
int packTimelineLanes(std::vector<TimelineBlock>& blocks);

// Block geometry from its minutes.
void placeTimelineBlock(TimelineBlock& block);

// Row order of labels within one hall name: whole numbers as numbers, else as text.
bool timelineLabelLess(const QString& a, const QString& b);

// The horizontal offset the timeline opens at: the full hour of its earliest
// start × 90, or 09:00 without reservations.
double initialTimelineOffset(const std::vector<std::shared_ptr<sales::Reservation>>& reservations, const VenueDay& day);

// The current-time position on this day's hours, or none when the venue's
// date of `now` is another day.
std::optional<double> currentTimePosition(const DateTime& now, const VenueDay& day);

// The offset that puts `position` in the middle of `visibleWidth`, clamped to 0..maxOffset.
double centredTimelineOffset(double position, double visibleWidth, double maxOffset);

// The hour under a horizontal position of a row's hours (0..23).
int timelineHourAt(double x);

// ---- Slot selection ------------------------------------------------------------------

struct TimelineSlot {
  std::shared_ptr<sales::GuestTable> table;
  DateTime start;
  DateTime end;
};

struct TimelineSlotPick {
  bool changed = false;
  std::optional<TimelineSlot> selection;  // what the selection is now
};

// A long press (`extend` off) or a tap (`extend` on) on the hour starting at
// `slotStart` of `table`; `loaded`: every reservation the list holds.
// `zone`: the venue's clock, for the calendar-day test of a tap.
TimelineSlotPick pickTimelineSlot(const std::optional<TimelineSlot>& current,
                                  const std::shared_ptr<sales::GuestTable>& table, const DateTime& slotStart,
                                  bool extend, const std::vector<std::shared_ptr<sales::Reservation>>& loaded,
                                  const std::optional<QString>& zone);

// A reservation of that table (and its organization) runs within [from, to);
// one without an end lasts 60 seconds.
bool timelineSlotTaken(const sales::GuestTable& table, const DateTime& from, const DateTime& to,
                       const std::vector<std::shared_ptr<sales::Reservation>>& loaded);

}  // namespace zelmora::reservations
