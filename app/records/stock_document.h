#pragma once
// What the transfer and realization records share: the lenient readers of
// their texts, flags and date-times, and the two forms their date-times are
// written in.

#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>

#include <optional>
#include <string_view>

namespace zelmora::stock::document_json {

// The member's text; anything but a string (absent and null included) is none.
std::optional<QString> text(const Json& o, std::string_view key);
// True only for the boolean true.
bool exactlyTrue(const Json& o, std::string_view key);
// None when absent or null; a text with a zone mark gives UTC, one without
// it local time. Anything else fails the read with JsonReadError.
std::optional<DateTime> dateTime(const Json& o, std::string_view key);
// The member as the cloud sent it (null when absent).
Json value(const Json& o, std::string_view key);

Json textJson(const std::optional<QString>& v);
// ISO-8601 in UTC with milliseconds and "Z": 2024-05-01T07:30:00.000Z.
Json utcIsoJson(const std::optional<DateTime>& v);
// yyyy-MM-dd HH:mm:ss.SSS in the value's own zone, every "Z" removed.
Json plainJson(const std::optional<DateTime>& v);

}  // namespace zelmora::stock::document_json
