#pragma once
// The checks of one cash shift by the wall-clock hour of the venue in which
// they were closed: per hour the checks counted and the revenue in cents.

#include "services/sales_reports/ordered_key_set.h"
#include "services/sales_reports/sales_report_calculations.h"
#include "utils/date_time.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelmora::sales_reports {

struct HourlySalesRow {
  OrderedKeySet checkKeys;
  std::optional<qint64> amountCents = 0;  // none once a check's revenue could not be attributed
};

struct ShiftHourlySales {
  // Hour start (a UTC value holding the venue's wall-clock fields) → row:
  // the hours with checks in the order their first check came, then the
  // empty hours between them in ascending order.
  std::vector<std::pair<DateTime, HourlySalesRow>> hourRows;

  std::optional<qint64> amountCents() const;
  std::size_t checkCount() const;
};

ShiftHourlySales calculateShiftHourlySales(const CheckList& checks, const sales::Shift& shift,
                                           const DateTime& reportTime, const std::optional<QString>& timeZone);

}  // namespace zelmora::sales_reports
