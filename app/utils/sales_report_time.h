#pragma once
// The wall clock of a venue: an instant read in the venue's IANA time zone.

#include "utils/date_time.h"

#include <QString>

#include <optional>

namespace zelmora {

// The wall-clock date-time of `instant` in `timeZone`. The answer is a UTC
// value whose fields are that wall clock, so it reads the same on every
// machine whatever the machine's own zone. An absent or empty name, or one
// the time-zone database does not know, gives the instant in UTC.
DateTime salesReportTime(const DateTime& instant, const std::optional<QString>& timeZone);

}  // namespace zelmora
