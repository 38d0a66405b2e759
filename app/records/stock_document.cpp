#include "records/stock_document.h"

#include <nlohmann/json.hpp>

namespace zelmora::stock::document_json {

std::optional<QString> text(const Json& o, std::string_view key) {
  const Json* v = json::member(o, key);
  if (!v || !v->is_string()) return std::nullopt;
  return qs(v->get<std::string>());
}

bool exactlyTrue(const Json& o, std::string_view key) {
  const Json* v = json::member(o, key);
  return v && v->is_boolean() && v->get<bool>();
}

std::optional<DateTime> dateTime(const Json& o, std::string_view key) {
  const Json* v = json::member(o, key);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_string()) json::fail(key, "a date-time text");
  const std::optional<DateTime> parsed = DateTime::tryParse(qs(v->get<std::string>()));
  if (!parsed) json::fail(key, "an ISO-8601 date-time");
  return parsed;
}

Json value(const Json& o, std::string_view key) {
  const Json* v = json::member(o, key);
  return v ? *v : Json();
}

Json textJson(const std::optional<QString>& v) { return v ? Json(u8(*v)) : Json(); }

Json utcIsoJson(const std::optional<DateTime>& v) {
  if (!v) return Json();
  // Milliseconds always, microseconds when the value has them.
  return Json(u8(v->toUtc().toIso8601()));
}

Json plainJson(const std::optional<DateTime>& v) {
  if (!v) return Json();
  QString text = v->toText();
  text.remove(QLatin1Char('Z'));
  return Json(u8(text));
}

}  // namespace zelmora::stock::document_json
