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

// Back from a venue's wall clock (a UTC value whose fields are that clock, as
// salesReportTime gives it) to the instant. A time the clock shows twice
// (clocks set back) is its first instant; a time the clock skips (clocks set
// forward) is read with the offset before the change, so it lands after it.
DateTime venueInstant(const DateTime& wallClock, const std::optional<QString>& timeZone);

// The instant of the venue's midnight `days` after the venue's date of
// `instant`: a venue's day runs from one such midnight to the next, 23 or 25
// hours long on a day with a clock change.
DateTime venueDayStart(const DateTime& instant, const std::optional<QString>& timeZone, int days = 0);

}  // namespace zelmora
