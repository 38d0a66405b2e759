/*
 * Sorts the paid checks of a cash shift into hours of the venue's local time and sums the cents
 * left after gift credit and returns. calculateShiftHourlySales filters the checks, drops repeats
 * by technical name, and swaps a check split between shifts for a reduced view holding the shift's
 * groups. Rows are reached through a map from hour start to vector position, so rows are appended
 * and not moved while it is in use. Empty hours are filled in last, once the first and last hour
 * are known.
 */
#include "services/sales_reports/shift_hourly_sales.h"

#include "utils/sales_report_time.h"

#include <algorithm>
#include <map>

namespace zelmora::sales_reports {

namespace {

constexpr qint64 hourlyHourUs = 3600LL * 1000000LL;

// The part of a split check that belongs to the shift: its groups, their
// lines and what they were paid and returned.
std::shared_ptr<sales::Check> hourlyShiftView(const sales::Check& check,
                                              const std::vector<std::shared_ptr<sales::FiscalGroup>>& groups) {
  // The view shares its group and line objects with the check, so a change made through it would
  // change the check too. The groups must be non-null.
  auto view = std::make_shared<sales::Check>();
  view->checkTechnicalName = check.checkTechnicalName;
  view->cloudPrefix = check.cloudPrefix;
  view->organizationId = check.organizationId;
  view->closedDateTime = check.closedDateTime;
  view->fiscalGroups = groups;
  double paid = 0;
  double returned = 0;
  for (const auto& group : groups) {
    paid += salesGroupPaid(*group);
    returned += group->fiscalReturnAmount ? group->fiscalReturnAmount->toDouble() : 0.0;
  }
  for (const auto& line : check.productsOrdered) {
    if (!line) continue;
    // A line without a group number counts as group 1: if the shift owns just group 2, such a line
    // stays out of the view.
    const double number = line->fiscalGroupNumber ? line->fiscalGroupNumber->toDouble() : 1.0;
    const bool ofShift = std::any_of(groups.begin(), groups.end(), [&](const auto& g) {
      return g->fiscalGroupNumber.toDouble() == number;
    });
    if (ofShift) view->productsOrdered.push_back(line);
  }
  view->checkPaidTotal = sales::Number(paid);
  view->fiscalReturnAmount = sales::Number(returned);
  return view;
}

}  // namespace

std::optional<qint64> ShiftHourlySales::amountCents() const {
  qint64 sum = 0;
  for (const auto& [hour, row] : hourRows) {
    // One hour of unknown revenue makes the whole sum unknown, instead of a total that is too low.
    if (!row.amountCents) return std::nullopt;
    sum += *row.amountCents;
  }
  return sum;
}

std::size_t ShiftHourlySales::checkCount() const {
  std::size_t count = 0;
  for (const auto& [hour, row] : hourRows) count += row.checkKeys.size();
  return count;
}

ShiftHourlySales calculateShiftHourlySales(const CheckList& checks, const sales::Shift& shift,
                                           const DateTime& reportTime, const std::optional<QString>& timeZone) {
  ShiftHourlySales result;
  std::map<qint64, std::size_t> rowOfHour;  // hour start in µs → position in hourRows
  OrderedKeySet counted;
  for (const auto& checkPtr : checks) {
    if (!checkPtr) continue;
    const sales::Check& check = *checkPtr;
    if (!checkOfShiftScope(check, shift)) continue;
    if (!check.checkPaidTotal || !check.closedDateTime || *check.closedDateTime > reportTime) continue;
    std::vector<std::shared_ptr<sales::FiscalGroup>> shiftGroups;
    for (const auto& group : check.fiscalGroups)
      if (group && groupOfShift(*group, shift)) shiftGroups.push_back(group);
    if (shiftGroups.empty()) continue;
    // Marked after the filters, so a copy of the check that failed them does not block a later
    // copy that passes.
    if (!counted.insert(check.checkTechnicalName)) continue;

    const sales::Check* view = &check;
    std::shared_ptr<sales::Check> split;
    bool attributable = true;
    if (shiftGroups.size() != check.fiscalGroups.size()) {
      split = hourlyShiftView(check, shiftGroups);
      view = split.get();
      // The view sums its return from the groups, so a return recorded on the check alone would
      // vanish from it. Such a check still counts in its hour but leaves the hour's amount unset.
      const bool checkReturn = check.fiscalReturnAmount && check.fiscalReturnAmount->toDouble() > 0;
      const bool groupReturn = std::any_of(check.fiscalGroups.begin(), check.fiscalGroups.end(), [](const auto& g) {
        return g && g->fiscalReturnAmount && g->fiscalReturnAmount->toDouble() > 0;
      });
      // A return that sits on the check alone cannot be split between the shifts.
      attributable = !(checkReturn && !groupReturn);
    }
    if (attributable && salesCheckFullyReturned(*view)) continue;

    const DateTime local = salesReportTime(*check.closedDateTime, timeZone);
    // Holding local fields as UTC keeps the hours exactly 3600 seconds apart, even across a clock
    // change. A check closed at 14:37 local time goes to the 14:00 row.
    const DateTime hour = DateTime::utc(local.year(), local.month(), local.day(), local.hour());
    auto [it, added] = rowOfHour.try_emplace(hour.microsecondsSinceEpoch(), result.hourRows.size());
    if (added) result.hourRows.emplace_back(hour, HourlySalesRow{});
    HourlySalesRow& row = result.hourRows[it->second].second;
    row.checkKeys.insert(check.checkTechnicalName);
    double amount = (view->checkPaidTotal ? view->checkPaidTotal->toDouble() : 0.0) - salesGiftCredit(*view) -
                    salesMoneyReturned(*view);
    if (amount < 0) amount = 0;
    // Once unset, an hour's amount stays unset: later checks add their key but no money.
    if (!attributable || !row.amountCents) {
      row.amountCents.reset();
    } else {
      *row.amountCents += centsOf(amount);
    }
  }
  if (rowOfHour.empty()) return result;
  // The hours without a check between the first and the last.
  const qint64 last = rowOfHour.rbegin()->first;
  // Checks closed at 10:15 and 13:40 get empty rows for 11:00 and 12:00, with an amount of 0 and
  // not an unset one.
  for (qint64 at = rowOfHour.begin()->first; at < last; at += hourlyHourUs) {
    if (rowOfHour.count(at)) continue;
    result.hourRows.emplace_back(DateTime::fromMicrosecondsSinceEpoch(at, true), HourlySalesRow{});
  }
  return result;
}

}  // namespace zelmora::sales_reports
