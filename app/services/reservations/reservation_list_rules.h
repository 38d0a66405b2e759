#pragma once
// The reservations list's rules: which period a load asks for, how a page
// merges into what is shown, and how the timelines group the reservations by
// venue day and organization. Pure: the state's answers come in.

#include "records/sales_fwd.h"
#include "utils/date_time.h"
#include "utils/json.h"

#include <QDate>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::reservations {

struct ListPeriod {
  QString period;  // "today", "tomorrow", "future", "yesterday" or "range"
  std::optional<QString> startDate;  // "yyyy-MM-dd", only for "range"
  std::optional<QString> endDate;
};

// Outside the archive the tab's period (0 today, 1 tomorrow, 2 future, any
// other today); in the archive the date bar's choice (1 yesterday, 2 its
// range's days as the bar holds them, else today).
ListPeriod reservationsListPeriod(bool archive, int period, int selectedTimeRange, const DateTime& rangeBegin,
                                  const DateTime& rangeEnd);

// Shown first, then the page: a record of a shown id is replaced in place;
// sorted by start, earliest first (latest first in the archive).
std::vector<std::shared_ptr<sales::Reservation>> mergeReservations(
    const std::vector<std::shared_ptr<sales::Reservation>>& shown,
    const std::vector<std::shared_ptr<sales::Reservation>>& page, bool archive);

// Day headers: the future period of the tab, or the archive with a chosen range.
bool reservationsListShowsDayHeaders(bool archive, int period, int selectedTimeRange);

// "d MMMM yyyy, EEEE" of a venue date in the interface language ("5 марта 2024, вторник").
QString reservationsDayHeader(const QDate& day, const QString& languageTag);

struct TimelineGroup {
  QDate day;  // on the organization's clock
  QString organizationId;
  std::vector<std::shared_ptr<sales::Reservation>> reservations;
};

struct TimelineGroupsInput {
  const std::vector<std::shared_ptr<sales::Reservation>>* reservations = nullptr;  // in display order
  const Json* dateRanges = nullptr;  // organization id → {startDate, endDate}
  QString searchText;
  bool archive = false;
  // The organization has a table (of the chosen hall) in the state's list.
  std::function<bool(const QString& organizationId)> hasTables;
  // The wall clock's zone of an organization.
  std::function<std::optional<QString>(const QString& organizationId)> zoneOf;
};

// Days (earliest first, latest first in the archive), each with its
// organizations in first-seen order. A one-day range of an organization
// with tables gets its timeline while no search is typed; a reservation is
// on every day it lasts within its organization's range.
std::vector<TimelineGroup> groupTimelines(const TimelineGroupsInput& input);

}  // namespace zelmora::reservations
