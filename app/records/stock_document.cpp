/*
 * Supplies the JSON helpers for stock records and moves the fields shared by two document kinds in
 * and out of JSON. The readers treat texts and flags leniently, while a bad date-time stops the
 * read. A single table pairs the trail's text fields with their keys and drives both readFields
 * and writeTrail, so the two cannot drift apart. A record calls writeHead, puts its own keys, then
 * calls writeTrail on the same writer.
 */
#include "records/stock_document.h"

#include "records/record_json.h"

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
  // Only absent and null count as no date. A number 5 fails here, and a text such as "soon" fails
  // at the parse below, each with its own message.
  if (!v->is_string()) json::fail(key, "a date-time text");
  const std::optional<DateTime> parsed = DateTime::tryParse(qs(v->get<std::string>()));
  if (!parsed) json::fail(key, "an ISO-8601 date-time");
  return parsed;
}

// Returns a copy, in which an absent key can no longer be told from an explicit null.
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
  // The clock time is not shifted: 07:30 in UTC is written as 07:30, just without its mark.
  text.remove(QLatin1Char('Z'));
  return Json(u8(text));
}

}  // namespace zelmora::stock::document_json

namespace zelmora::stock {

namespace dj = document_json;

namespace {

// The texts of the trail, in the order they are written.
using TextField = std::optional<QString> StockDocumentFields::*;
// Each entry is a pointer to a member and its key. A new entry is read and written at once, and
// its place here sets its place in the output.
constexpr std::pair<TextField, const char*> kTrailTexts[] = {
    {&StockDocumentFields::status, "status"},
    {&StockDocumentFields::staffId, "staffId"},
    {&StockDocumentFields::staffName, "staffName"},
    {&StockDocumentFields::acceptedStaffId, "acceptedStaffId"},
    {&StockDocumentFields::acceptedStaffName, "acceptedStaffName"},
    {&StockDocumentFields::rejectedStaffId, "rejectedStaffId"},
    {&StockDocumentFields::rejectedStaffName, "rejectedStaffName"},
};

}  // namespace

void StockDocumentFields::readFields(const Json& json, std::optional<QString> documentId) {
  // The id comes from the caller alone; an "_id" inside the map is not looked at. Fields are
  // assigned as they are read, so a failure at a later key leaves the earlier ones already
  // changed.
  id = std::move(documentId);
  cloudPrefix = sales::rj::reqText(json, "cloudPrefix");
  sourceWarehouseId = dj::text(json, "sourceWarehouseId");
  targetWarehouseId = dj::text(json, "targetWarehouseId");
  useRetailPricesInIngredients = dj::exactlyTrue(json, "useRetailPricesInIngredients");
  for (const auto& [field, key] : kTrailTexts) this->*field = dj::text(json, key);
  createdDateTime = dj::dateTime(json, "createdDateTime");
  acceptedDateTime = dj::dateTime(json, "acceptedDateTime");
  rejectedDateTime = dj::dateTime(json, "rejectedDateTime");
}

void StockDocumentFields::writeHead(sales::rj::ObjectWriter& w) const {
  w.put("_id", dj::textJson(id));
  w.put("cloudPrefix", u8(cloudPrefix));
}

void StockDocumentFields::writeTrail(sales::rj::ObjectWriter& w) const {
  for (const auto& [field, key] : kTrailTexts) w.put(key, dj::textJson(this->*field));
  // The trail mixes two date forms: the creation time is converted to UTC and keeps its "Z", while
  // the two below stay in their own zone without it.
  w.put("createdDateTime", dj::utcIsoJson(createdDateTime));
  w.put("acceptedDateTime", dj::plainJson(acceptedDateTime));
  w.put("rejectedDateTime", dj::plainJson(rejectedDateTime));
}

}  // namespace zelmora::stock
