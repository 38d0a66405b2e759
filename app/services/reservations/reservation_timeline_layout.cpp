/*
 * Turns reservations into rows and blocks of a one-day timeline and handles the choice of free
 * hours on it. Times pass through the venue's zone to minutes of the day, minutes decide the lanes
 * in which overlapping blocks are stacked, and minutes and lanes give the pixel geometry.
 * buildTimelineRows runs these steps in order: rows from tables, blocks from reservations,
 * sorting, packing, placing. The slot functions work on instants instead and compare a wanted span
 * with the loaded reservations. Nothing is kept between calls.
 */
#include "services/reservations/reservation_timeline_layout.h"

#include "records/reservation.h"
#include "utils/sales_report_time.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace zelmora::reservations {

namespace {

// UTC serves here as a mere carrier of wall clock fields; the value is no real instant until
// venueInstant has applied the zone.
DateTime wallMidnight(const QDate& date) { return DateTime::utc(date.year(), date.month(), date.day()); }

int wallMinute(const DateTime& instant, const std::optional<QString>& zone) {
  const DateTime wall = salesReportTime(instant, zone);
  return wall.hour() * 60 + wall.minute();
}

// A whole number as the labels of tables hold them ("12"), else none.
std::optional<qint64> wholeNumber(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  for (const QChar c : text)
    if (!c.isDigit() || c.unicode() > 0x7F) return std::nullopt;
  bool ok = false;
  const qint64 n = text.toLongLong(&ok);
  // Digits too long for 64 bits give none, and such a label is compared as text.
  return ok ? std::optional<qint64>(n) : std::nullopt;
}

}  // namespace

DateTime VenueDay::start() const { return venueInstant(wallMidnight(date), zone); }
// Taken from the next date's midnight and not by adding 24 hours, as a day on which the clocks
// change is shorter or longer.
DateTime VenueDay::nextStart() const { return venueInstant(wallMidnight(date.addDays(1)), zone); }
DateTime VenueDay::atHour(int hour) const {
  return venueInstant(DateTime::utc(date.year(), date.month(), date.day(), hour), zone);
}

QDate venueDate(const DateTime& instant, const std::optional<QString>& zone) {
  const DateTime wall = salesReportTime(instant, zone);
  return QDate(wall.year(), wall.month(), wall.day());
}

int timelineStartMinute(const sales::Reservation& reservation, const VenueDay& day) {
  // Instants outside the day are clamped before the wall clock is read, which would otherwise give
  // the minute of another day.
  if (reservation.startDateTime < day.start()) return 0;
  if (!(reservation.startDateTime < day.nextStart())) return timeline::minutesPerDay;
  return wallMinute(reservation.startDateTime, day.zone);
}

int timelineEndMinute(const sales::Reservation& reservation, const VenueDay& day) {
  if (!reservation.endDateTime) return timelineStartMinute(reservation, day);
  // An end at exactly the next midnight must be the day's last edge; its wall clock minute would
  // be 0.
  if (!(*reservation.endDateTime < day.nextStart())) return timeline::minutesPerDay;
  if (*reservation.endDateTime < day.start()) return 0;
  return wallMinute(*reservation.endDateTime, day.zone);
}

std::optional<QString> timelineRowKey(const sales::Reservation& reservation) {
  // Orders share one row, whatever table they may carry. A reservation that has no table gives no
  // key.
  if (reservation.isOrder()) return QString::fromLatin1(ordersRowKey);
  return reservation.tableId;
}

// Puts each block in the first lane that is free at its start, so the blocks must come sorted by
// start. Spans of 600 to 660, 630 to 700 and 660 to 720 take lanes 0, 1 and 0: a lane that ends at
// 660 is free at 660.
int packTimelineLanes(std::vector<TimelineBlock>& blocks) {
  std::vector<int> laneEnds;
  for (TimelineBlock& block : blocks) {
    std::size_t lane = 0;
    while (lane < laneEnds.size() && laneEnds[lane] > block.startMinute) ++lane;
    if (lane == laneEnds.size()) laneEnds.push_back(0);
    // A block without length still holds its lane for a minute, so two at the same minute do not
    // cover each other; an order holds it for the length of its marker's slot.
    const int least = block.startMinute + (block.order ? timeline::orderLaneMinutes : 1);
    laneEnds[lane] = std::min(timeline::laneEndCap, std::max(block.endMinute, least));
    block.lane = int(lane);
  }
  // An empty row still counts one lane and so keeps its height.
  return std::max<int>(1, int(laneEnds.size()));
}

void placeTimelineBlock(TimelineBlock& block) {
  const double left = block.startMinute / 60.0 * timeline::hourWidth;
  if (block.order) {
    // An order is a moment, so its marker is centred on the start.
    block.left = left - timeline::orderMarkerWidth / 2;
    block.width = timeline::orderMarkerWidth;
    return;
  }
  const double wanted = (block.endMinute - block.startMinute) / 60.0 * timeline::hourWidth;
  block.left = left;
  // Cut at the right edge of the day, yet never thinner than one unit, so that a block of no
  // length can still be seen.
  block.width = std::max(1.0, std::min(wanted, timeline::dayWidth - left));
}

bool timelineLabelLess(const QString& a, const QString& b) {
  const auto na = wholeNumber(a), nb = wholeNumber(b);
  if (na && nb && *na != *nb) return *na < *nb;
  // Equal numbers such as "2" and "02" tie, which leaves them in their earlier order when the sort
  // is stable.
  if (na && nb) return false;
  return a < b;
}

std::vector<TimelineRow> buildTimelineRows(const TimelineRowsInput& input) {
  std::vector<TimelineRow> rows;
  // Row index by key; the keyless row apart.
  std::map<QString, std::size_t> byKey;
  std::optional<std::size_t> keyless;

  auto hallNameOf = [&](const std::optional<QString>& hallId) -> QString {
    if (!hallId || !input.halls) return {};
    QString name;
    bool found = false;
    // No early exit: if a hall id repeats, the last name is used.
    for (const auto& hall : *input.halls)
      if (hall && hall->id == *hallId) {
        name = hall->name;
        found = true;
      }
    return found ? name : QString();
  };

  if (input.tables) {
    for (const auto& table : *input.tables) {
      // A table of another organization makes no row, nor does one outside the chosen hall when a
      // hall is given.
      if (!table || table->organizationId != input.organizationId) continue;
      if (input.hallId && table->hallId != input.hallId) continue;
      const auto it = byKey.find(table->id);
      if (it != byKey.end()) {
        // The last match of a repeated id is the table.
        rows[it->second].table = table;
        rows[it->second].label = table->name;
        rows[it->second].hallName = hallNameOf(table->hallId);
        continue;
      }
      TimelineRow row;
      row.key = table->id;
      row.label = table->name;
      row.hallName = hallNameOf(table->hallId);
      row.table = table;
      byKey[table->id] = rows.size();
      rows.push_back(std::move(row));
    }
  }

  // Rows that no table made take only reservations of this organization's tables or none.
  for (const auto& reservation : input.reservations) {
    if (!reservation) continue;
    const std::optional<QString> key = timelineRowKey(*reservation);
    std::size_t index;
    if (!key) {
      if (!keyless) {
        TimelineRow row;
        // The first reservation without a table names the row that all such reservations share.
        row.label = reservation->tableName && !reservation->tableName->isEmpty() ? *reservation->tableName
                                                                                   : input.noTableLabel;
        row.hallName = reservation->hallName.value_or(QString());
        row.noTableRow = true;
        keyless = rows.size();
        rows.push_back(std::move(row));
      }
      index = *keyless;
    } else {
      const auto it = byKey.find(*key);
      if (it != byKey.end()) {
        index = it->second;
      } else {
        // No table row has this key, so the reservation makes one from its own names. Later
        // reservations with the same key join it.
        TimelineRow row;
        row.key = key;
        if (reservation->isOrder()) {
          row.label = input.ordersLabel;
          row.ordersRow = true;
        } else {
          row.label = reservation->tableName && !reservation->tableName->isEmpty() ? *reservation->tableName
                                                                                     : input.noTableLabel;
        }
        row.hallName = reservation->hallName.value_or(QString());
        index = rows.size();
        byKey[*key] = index;
        rows.push_back(std::move(row));
      }
    }
    TimelineBlock block;
    block.reservation = reservation;
    block.order = reservation->isOrder();
    block.startMinute = timelineStartMinute(*reservation, input.day);
    // Keeps the end from falling before the start, so that lengths are not negative.
    block.endMinute = std::max(block.startMinute, timelineEndMinute(*reservation, input.day));
    // Rows are reached by index because adding a row can move the others in memory.
    rows[index].blocks.push_back(std::move(block));
  }

  // Rows with blocks come first, and among them the row without a key goes last; then hall name
  // and label decide. This has to precede the loop below, which adds up the tops in the final
  // order.
  std::stable_sort(rows.begin(), rows.end(), [](const TimelineRow& a, const TimelineRow& b) {
    const bool fullA = !a.blocks.empty(), fullB = !b.blocks.empty();
    if (fullA != fullB) return fullA;
    const bool keylessA = !a.key, keylessB = !b.key;
    if (keylessA != keylessB) return keylessB;
    if (a.hallName != b.hallName) return a.hallName < b.hallName;
    return timelineLabelLess(a.label, b.label);
  });

  double top = 0;
  for (TimelineRow& row : rows) {
    // Sorted by the true start, as packing needs; blocks that began on earlier days all sit at
    // minute 0 but keep their real order.
    std::stable_sort(row.blocks.begin(), row.blocks.end(), [](const TimelineBlock& a, const TimelineBlock& b) {
      return a.reservation->startDateTime < b.reservation->startDateTime;
    });
    row.lanes = packTimelineLanes(row.blocks);
    for (TimelineBlock& block : row.blocks) placeTimelineBlock(block);
    row.top = top;
    // Needs the lane count, so packing comes first. With a lane height of 40, a row of two lanes
    // is 80 high and the next row starts at 80.
    row.height = input.laneHeight * row.lanes;
    top += row.height;
  }
  return rows;
}

double initialTimelineOffset(const std::vector<std::shared_ptr<sales::Reservation>>& reservations,
                             const VenueDay& day) {
  std::optional<int> earliest;
  for (const auto& r : reservations) {
    if (!r) continue;
    const int m = timelineStartMinute(*r, day);
    if (!earliest || m < *earliest) earliest = m;
  }
  const int minute = earliest.value_or(timeline::defaultStartMinute);
  // Integer division drops to the full hour: a first start at minute 615 scrolls to hour 10. A
  // reservation that began before this day counts as minute 0.
  return double(minute / 60) * timeline::hourWidth;
}

std::optional<double> currentTimePosition(const DateTime& now, const VenueDay& day) {
  const DateTime wall = salesReportTime(now, day.zone);
  // On any other venue date there is no position for the current time.
  if (QDate(wall.year(), wall.month(), wall.day()) != day.date) return std::nullopt;
  return (wall.hour() + wall.minute() / 60.0 + wall.second() / 3600.0) * timeline::hourWidth;
}

double centredTimelineOffset(double position, double visibleWidth, double maxOffset) {
  // The inner max keeps the upper bound from going below 0, which std::clamp does not allow.
  // Position 500 in a width of 300 with a limit of 1000 gives 350.
  return std::clamp(position - visibleWidth / 2, 0.0, std::max(0.0, maxOffset));
}

int timelineHourAt(double x) {
  return std::clamp(int(std::floor(x / timeline::hourWidth)), 0, timeline::hoursPerDay - 1);
}

bool timelineSlotTaken(const sales::GuestTable& table, const DateTime& from, const DateTime& to,
                       const std::vector<std::shared_ptr<sales::Reservation>>& loaded) {
  for (const auto& r : loaded) {
    if (!r || r->tableId != table.id || !table.organizationId || r->organizationId != *table.organizationId) continue;
    // A reservation without an end blocks one minute from its start.
    const DateTime end = r->endDateTime ? *r->endDateTime : r->startDateTime.addSeconds(60);
    // Both spans exclude their end, so a reservation that ends at 14:00 leaves a slot from 14:00
    // free.
    if (r->startDateTime < to && end > from) return true;
  }
  return false;
}

// Answers whether the selection changed and what it now is. Without `extend` the clicked hour
// replaces the selection if it is free; with it, the click widens or narrows the current one on
// the same table and venue day.
TimelineSlotPick pickTimelineSlot(const std::optional<TimelineSlot>& current,
                                  const std::shared_ptr<sales::GuestTable>& table, const DateTime& slotStart,
                                  bool extend, const std::vector<std::shared_ptr<sales::Reservation>>& loaded,
                                  const std::optional<QString>& zone) {
  // Made where returned: one named pick returned from many places trips GCC's uninitialized-use warning.
  const auto unchanged = [&current] { return TimelineSlotPick{false, current}; };
  if (!table) return unchanged();
  const DateTime slotEnd = slotStart.addSeconds(3600);
  DateTime from = slotStart, to = slotEnd;
  if (extend) {
    if (!current || !current->table || current->table->id != table->id) return unchanged();
    if (venueDate(slotStart, zone) != venueDate(current->start, zone)) return unchanged();
    if (!(slotStart < current->start) && slotStart < current->end) {
      // Narrowing needs no overlap test: the hours stay inside the selection.
      TimelineSlot narrowed = *current;
      // With 12:00 to 15:00 selected, a click on 12:00 leaves 13:00 to 15:00, one on 14:00 leaves
      // 12:00 to 14:00, and one on 13:00 changes nothing, since it would split the span.
      if (slotStart == current->start) narrowed.start = slotEnd;
      else if (slotEnd == current->end) narrowed.end = slotStart;
      else return unchanged();
      // Clicking the sole selected hour leaves nothing, which clears the selection.
      if (!(narrowed.start < narrowed.end)) return {true, std::nullopt};
      return {true, narrowed};
    }
    // The span is stretched over any gap: 12:00 to 13:00 with a click on 17:00 asks for 12:00 to
    // 18:00, and the test below covers all of it, so a reservation in between refuses the click.
    from = std::min(current->start, slotStart);
    to = std::max(current->end, slotEnd);
  }
  if (timelineSlotTaken(*table, from, to, loaded)) return unchanged();
  return {true, TimelineSlot{table, from, to}};
}

}  // namespace zelmora::reservations
