#pragma once
// Reading and writing helpers of the sales records. Internal to app/records:
// it pulls in the full JSON header, so only the records' .cpp files include it.

#include "records/record_types.h"
#include "utils/date_time.h"
#include "utils/json.h"

#include <nlohmann/json.hpp>

#include <QStringList>

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace zelmora::sales::rj {

// Readers. "opt" members give nullopt for absent or null; a wrong kind throws.
QString reqText(const Json& o, std::string_view k);
std::optional<QString> optText(const Json& o, std::string_view k);
Number reqNumber(const Json& o, std::string_view k);
std::optional<Number> optNumber(const Json& o, std::string_view k);
std::optional<bool> optFlag(const Json& o, std::string_view k);
bool flagOrFalse(const Json& o, std::string_view k);  // absent/null false, else must be a boolean
bool exactlyTrue(const Json& o, std::string_view k);  // true only for the boolean true
std::optional<qint64> optTruncated(const Json& o, std::string_view k);  // a number, truncated toward zero
std::optional<DateTime> optDateTime(const Json& o, std::string_view k);
DateTime reqDateTime(const Json& o, std::string_view k);
QStringList textList(const Json& o, std::string_view k);  // absent/null → empty; elements must be texts
std::vector<Number> numberList(const Json& o, std::string_view k);
NumberMap numberMap(const Json& o, std::string_view k);  // absent/null → empty; values number or null
JsonPtr optValue(const Json& o, std::string_view k);     // a copy of any present, non-null value
JsonPtr optMap(const Json& o, std::string_view k);       // a copy of a map member; absent/null → none
JsonPtr objectOrEmpty(const Json& o, std::string_view k);  // a map (empty when absent/null)
JsonPtr optList(const Json& o, std::string_view k);
JsonPtr listOrEmpty(const Json& o, std::string_view k);
// The `_id` inside a map: text, or nullopt for absent or null.
std::optional<QString> optId(const Json& map);
QString reqId(const Json& map);
// Elements of a list member, each required to be a map; absent/null → none.
const Json* optMapList(const Json& o, std::string_view k);
void requireMap(const Json& element, std::string_view k);

// A copy of its own of a held value (none stays none), so that a record's
// copy never shares a mutable map or list with its source.
JsonPtr copyOf(const JsonPtr& v);
// The null value, for a reference to a value a record does not hold.
const Json& nullValue();

// Writers.
Json text(const std::optional<QString>& v);
Json number(const std::optional<Number>& v);
Json flag(const std::optional<bool>& v);
Json texts(const QStringList& v);
Json numbers(const std::vector<Number>& v);
Json numberMapJson(const NumberMap& v);
Json value(const JsonPtr& v);  // null when absent
Json dateText(const std::optional<DateTime>& v);  // "2024-03-05 14:07:09.120", "Z" on UTC
Json dateIso(const std::optional<DateTime>& v);   // same with "T"
// The date text of a value as local wall-clock time without "Z": a UTC value
// is converted to local time first, so the instant survives the round trip.
Json localDateText(const std::optional<DateTime>& v);

// Diagnostic forms of values ("null" for absent).
QString show(const std::optional<QString>& v);
QString show(const std::optional<bool>& v);
QString show(bool v);
QString show(const std::optional<Number>& v);
QString show(const std::optional<DateTime>& v);
QString show(const QStringList& v);
QString show(const JsonPtr& v);

// Appends keys in order without the duplicate search of the ordered map.
class ObjectWriter {
 public:
  explicit ObjectWriter(std::size_t expectedKeys = 0) : _json(Json::object()) {
    if (expectedKeys) _json.get_ref<Json::object_t&>().reserve(expectedKeys);
  }
  void put(std::string key, Json v) { _json.get_ref<Json::object_t&>().emplace_back(std::move(key), std::move(v)); }
  Json take() { return std::move(_json); }

 private:
  Json _json;
};

}  // namespace zelmora::sales::rj
