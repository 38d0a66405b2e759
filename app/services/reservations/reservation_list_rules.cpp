/*
 * Decides what the reservations list loads, how a loaded page joins the shown records, and how
 * records are spread over days and organizations. The functions keep no state; the integer codes
 * of the tab and the date bar have to mean the same in the period choice and in the day header
 * test. Grouping makes its groups in two passes, first empty ones from the date ranges, then those
 * that reservations need, and sorts them last, because the lookup by index holds only while the
 * order is untouched.
 */
#include "services/reservations/reservation_list_rules.h"

#include "records/reservation.h"
#include "services/reservations/reservation_timeline_layout.h"

#include <nlohmann/json.hpp>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <map>

namespace zelmora::reservations {

namespace {

// A UTC instant is moved to this machine's zone first; any other value has its date fields read as
// they stand.
QString dateText(const DateTime& instant) {
  const DateTime local = instant.isUtc() ? instant.toLocal() : instant;
  return QDate(local.year(), local.month(), local.day()).toString(Qt::ISODate);
}

std::optional<QDate> rangeDate(const Json& range, const char* key) {
  if (!range.is_object()) return std::nullopt;
  const auto it = range.find(key);
  if (it == range.end() || !it->is_string()) return std::nullopt;
  // Only the first ten characters count, so "2024-03-05T00:00:00" reads as 5 March 2024. A
  // missing, non-text or invalid date gives none.
  const QDate date = QDate::fromString(qs(it->get<std::string>()).left(10), Qt::ISODate);
  return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

}  // namespace

ListPeriod reservationsListPeriod(bool archive, int period, int selectedTimeRange, const DateTime& rangeBegin,
                                  const DateTime& rangeEnd) {
  if (!archive) {
    if (period == 1) return {QStringLiteral("tomorrow"), std::nullopt, std::nullopt};
    if (period == 2) return {QStringLiteral("future"), std::nullopt, std::nullopt};
    return {QStringLiteral("today"), std::nullopt, std::nullopt};
  }
  if (selectedTimeRange == 1) return {QStringLiteral("yesterday"), std::nullopt, std::nullopt};
  if (selectedTimeRange == 2) return {QStringLiteral("range"), dateText(rangeBegin), dateText(rangeEnd)};
  return {QStringLiteral("today"), std::nullopt, std::nullopt};
}

std::vector<std::shared_ptr<sales::Reservation>> mergeReservations(
    const std::vector<std::shared_ptr<sales::Reservation>>& shown,
    const std::vector<std::shared_ptr<sales::Reservation>>& page, bool archive) {
  std::vector<std::shared_ptr<sales::Reservation>> out;
  out.reserve(shown.size() + page.size());
  // Position in `out` by reservation id. It serves until the sort below, which moves the records.
  std::map<QString, std::size_t> at;
  auto add = [&](const std::shared_ptr<sales::Reservation>& r) {
    if (!r) return;
    if (r->id) {
      const auto it = at.find(*r->id);
      if (it != at.end()) {
        // The later record wins but keeps the slot, which decides its place among equal starts.
        // Records without an id cannot be matched and are all kept.
        out[it->second] = r;
        return;
      }
      at[*r->id] = out.size();
    }
    out.push_back(r);
  };
  for (const auto& r : shown) add(r);
  for (const auto& r : page) add(r);
  // Stable, so records with equal starts stay in the order they were added. The archive swaps the
  // operands instead of reversing the result, which would turn those ties round.
  std::stable_sort(out.begin(), out.end(), [archive](const auto& a, const auto& b) {
    return archive ? b->startDateTime < a->startDateTime : a->startDateTime < b->startDateTime;
  });
  return out;
}

bool reservationsListShowsDayHeaders(bool archive, int period, int selectedTimeRange) {
  return archive ? selectedTimeRange == 2 : period == 2;
}

QString reservationsDayHeader(const QDate& day, const QString& languageTag) {
  // The date as a GMT midnight read in GMT: no zone can move it to another day.
  const DateTime midnight = DateTime::utc(day.year(), day.month(), day.day());
  UErrorCode status = U_ZERO_ERROR;
  // The "numbers=latn" keyword keeps Western digits in languages whose default digits differ.
  const QByteArray tag = (languageTag.isEmpty() ? QByteArrayLiteral("ru") : languageTag.toLatin1()) + "@numbers=latn";
  icu::SimpleDateFormat format(icu::UnicodeString(u"d MMMM yyyy, EEEE"), icu::Locale(tag.constData()), status);
  if (U_FAILURE(status)) return day.toString(Qt::ISODate);
  // The format takes ownership of the zone, so it must not be deleted here.
  format.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"GMT")));
  icu::UnicodeString out;
  format.format(double(midnight.millisecondsSinceEpoch()), out);
  // The length is passed because ICU's buffer need not end in a null character.
  return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

std::vector<TimelineGroup> groupTimelines(const TimelineGroupsInput& input) {
  std::vector<TimelineGroup> groups;
  std::map<std::pair<QDate, QString>, std::size_t> at;
  // Finds or makes the group of a day and organization. The reference is good only until the next
  // call, since a new group can move the vector's storage.
  auto groupOf = [&](const QDate& day, const QString& organizationId) -> TimelineGroup& {
    const auto key = std::make_pair(day, organizationId);
    const auto it = at.find(key);
    if (it != at.end()) return groups[it->second];
    at[key] = groups.size();
    groups.push_back(TimelineGroup{day, organizationId, {}});
    return groups.back();
  };
  const Json* ranges = input.dateRanges && input.dateRanges->is_object() ? input.dateRanges : nullptr;
  auto rangeOf = [&](const QString& organizationId) -> const Json* {
    if (!ranges) return nullptr;
    const auto it = ranges->find(u8(organizationId));
    return it == ranges->end() ? nullptr : &*it;
  };

  if (ranges && input.searchText.trimmed().isEmpty()) {
    for (auto it = ranges->begin(); it != ranges->end(); ++it) {
      const auto start = rangeDate(*it, "startDate"), end = rangeDate(*it, "endDate");
      // The end date is exclusive: 2024-03-05 to 2024-03-06 is the single day of 5 March. Longer
      // ranges get no empty timeline.
      if (!start || !end || start->addDays(1) != *end) continue;
      const QString organizationId = qs(it.key());
      if (input.hasTables && !input.hasTables(organizationId)) continue;
      // Called for its effect: the group exists even if no reservation lands in it.
      groupOf(*start, organizationId);
    }
  }

  if (input.reservations) {
    for (const auto& r : *input.reservations) {
      if (!r) continue;
      const std::optional<QString> zone = input.zoneOf ? input.zoneOf(r->organizationId) : std::nullopt;
      const Json* range = rangeOf(r->organizationId);
      const auto rangeStart = range ? rangeDate(*range, "startDate") : std::nullopt;
      const auto rangeEnd = range ? rangeDate(*range, "endDate") : std::nullopt;
      QDate day = venueDate(r->startDateTime, zone);
      // A reservation that began before the range is first shown on the range's first day.
      if (rangeStart && *rangeStart > day) day = *rangeStart;
      const DateTime until = r->endDateTime ? *r->endDateTime : r->startDateTime;
      // A reservation of many days is bounded by its organization's range; without one, by its end.
      for (int guard = 0; guard < 3660; ++guard) {
        if (rangeEnd && !(day < *rangeEnd)) break;
        groupOf(day, r->organizationId).reservations.push_back(r);
        const QDate next = day.addDays(1);
        // Goes on only if the next venue day begins before the end. From 22:00 on 5 March to 02:00
        // on 6 March gives both days; an end at exactly 00:00 on 6 March gives the 5th alone.
        // Without an end, `until` is the start and one day results.
        if (!(VenueDay{next, zone}.start() < until)) break;
        day = next;
      }
    }
  }

  // Days in order, organizations of a day in first-seen order.
  std::stable_sort(groups.begin(), groups.end(), [&](const TimelineGroup& a, const TimelineGroup& b) {
    return input.archive ? b.day < a.day : a.day < b.day;
  });
  return groups;
}

}  // namespace zelmora::reservations
