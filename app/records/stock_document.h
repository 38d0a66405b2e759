#pragma once
// What the transfer and realization records share: the lenient readers of
// their texts, flags and date-times, the two forms their date-times are
// written in, and the fields both carry, read and written once for both.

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

namespace zelmora::sales::rj {
class ObjectWriter;
}

namespace zelmora::stock {

// The fields of a transfer and a realization apart from their parties and
// lines. The record adds its own between the head and the trail of its form.
struct StockDocumentFields {
  std::optional<QString> id;  // "_id"
  QString cloudPrefix;
  std::optional<QString> sourceWarehouseId;
  std::optional<QString> targetWarehouseId;
  bool useRetailPricesInIngredients = false;  // read, never written
  std::optional<QString> status;
  std::optional<QString> staffId;
  std::optional<QString> staffName;
  std::optional<QString> acceptedStaffId;
  std::optional<QString> acceptedStaffName;
  std::optional<QString> rejectedStaffId;
  std::optional<QString> rejectedStaffName;
  std::optional<DateTime> createdDateTime;
  std::optional<DateTime> acceptedDateTime;
  std::optional<DateTime> rejectedDateTime;

  // Reads them from the object `json`: fails with JsonReadError without a text
  // "cloudPrefix" and on a date-time that is not ISO-8601 text.
  void readFields(const Json& json, std::optional<QString> documentId);
  // "_id" and "cloudPrefix", the first keys of both forms.
  void writeHead(sales::rj::ObjectWriter& w) const;
  // "status" to "rejectedDateTime", the last keys of both forms.
  void writeTrail(sales::rj::ObjectWriter& w) const;
};

}  // namespace zelmora::stock
