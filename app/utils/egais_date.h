#pragma once
// Instants and the wall-clock time of an organization's IANA zone. A null,
// empty or unknown zone name means UTC.

#include "utils/date_time.h"

#include <QString>

namespace zelmora::egais {

// The wall clock of `instant` in `zone`, as a local date-time with those
// fields (fractions of a second dropped).
DateTime egaisWallTime(const DateTime& instant, const QString& zone);

// Year to minute of `wall` read as a wall-clock time in `zone`, as a UTC
// instant. A wall time that the zone skips is read with the offset before the
// change (02:30 of a spring-forward hour is 03:30 of the new offset); one that
// occurs twice is its first occurrence.
DateTime egaisDateInstant(const DateTime& wall, const QString& zone);

}  // namespace zelmora::egais
