#include "records/reservation.h"

#include "records/record_json.h"

#include <array>
#include <string_view>

namespace zelmora::sales {

namespace {

// The record's keys in the order its JSON form writes them.
constexpr std::array<std::string_view, 25> reservationKeyOrder = {
    "_id",         "type",          "reservationNumber",  "organizationName",
    "tableName",   "hallName",      "checkTechnicalName", "checkHumanName",
    "status",      "statusChangedStaffName", "statusChangedDateTime", "availablePrepaymentCents",
    "prepayments", "appliedOperations", "syncError", "preorder",
    "reservationTechnicalName", "organizationId", "startDateTime", "endDateTime",
    "guestName",   "guestPhone",    "guestCount",         "tableId",
    "comments"};

// The keys read into fields; the rest of the map is carried.
constexpr std::array<std::string_view, 16> reservationReadKeys = {
    "_id",      "type",     "reservationNumber", "organizationId", "startDateTime", "endDateTime",
    "guestName", "guestPhone", "guestCount",     "tableId",        "tableName",     "hallName",
    "checkTechnicalName", "status", "comments",  "preorder"};

bool isReservationReadKey(std::string_view key) {
  for (std::string_view k : reservationReadKeys)
    if (k == key) return true;
  return false;
}

bool isReservationOrderedKey(std::string_view key) {
  for (std::string_view k : reservationKeyOrder)
    if (k == key) return true;
  return false;
}

// Any value as text: a text as it is, a number or other value in its JSON form.
std::optional<QString> reservationAnyAsText(const Json& o, std::string_view k) {
  const Json* v = json::member(o, k);
  if (!v || v->is_null()) return std::nullopt;
  if (v->is_string()) return qs(v->get<std::string>());
  return qs(jsonText(*v));
}

}  // namespace

std::shared_ptr<Reservation> Reservation::fromJson(const Json& json, const std::optional<QString>& id) {
  if (!json.is_object()) json::fail("reservation", "a map");
  auto r = std::make_shared<Reservation>();
  r->id = id;
  r->type = rj::optText(json, "type").value_or(QStringLiteral("reservation"));
  r->reservationNumber = reservationAnyAsText(json, "reservationNumber");
  r->organizationId = rj::reqText(json, "organizationId");
  r->startDateTime = rj::reqDateTime(json, "startDateTime");
  r->endDateTime = rj::optDateTime(json, "endDateTime");
  r->guestName = rj::optText(json, "guestName");
  r->guestPhone = rj::optText(json, "guestPhone");
  r->guestCount = rj::optTruncated(json, "guestCount");
  r->tableId = rj::optText(json, "tableId");
  r->tableName = rj::optText(json, "tableName");
  r->hallName = rj::optText(json, "hallName");
  r->checkTechnicalName = rj::optText(json, "checkTechnicalName");
  r->status = rj::optText(json, "status");
  r->comments = rj::optText(json, "comments");
  if (const Json* preorder = json::optObject(json, "preorder")) r->preorder = std::make_shared<const Json>(*preorder);
  Json other = Json::object();
  for (const auto& [key, value] : json.items()) {
    if (!isReservationReadKey(key)) other[key] = value;
  }
  r->otherKeys = std::make_shared<const Json>(std::move(other));
  return r;
}

Json Reservation::toJson() const {
  const Json& other = otherKeys ? *otherKeys : Json::object();
  auto carried = [&other](std::string_view key) {
    const auto it = other.find(key);
    return it == other.end() ? Json(nullptr) : *it;
  };
  rj::ObjectWriter w(25 + (other.is_object() ? other.size() : 0));
  for (std::string_view key : reservationKeyOrder) {
    Json v;
    if (key == "_id") v = rj::text(id);
    else if (key == "type") v = u8(type);
    else if (key == "reservationNumber") v = rj::text(reservationNumber);
    else if (key == "tableName") v = rj::text(tableName);
    else if (key == "hallName") v = rj::text(hallName);
    else if (key == "checkTechnicalName") v = rj::text(checkTechnicalName);
    else if (key == "status") v = rj::text(status);
    else if (key == "preorder") v = preorder ? *preorder : Json(nullptr);
    else if (key == "organizationId") v = u8(organizationId);
    else if (key == "startDateTime") v = rj::dateIso(startDateTime);
    else if (key == "endDateTime") v = rj::dateIso(endDateTime);
    else if (key == "guestName") v = rj::text(guestName);
    else if (key == "guestPhone") v = rj::text(guestPhone);
    else if (key == "guestCount") v = guestCount ? Json(*guestCount) : Json(nullptr);
    else if (key == "tableId") v = rj::text(tableId);
    else if (key == "comments") v = rj::text(comments);
    else if (key == "appliedOperations") {
      v = carried(key);
      if (v.is_null()) v = Json::array();
    }
    else v = carried(key);
    w.put(std::string(key), std::move(v));
  }
  if (other.is_object()) {
    for (const auto& [key, value] : other.items()) {
      if (!isReservationOrderedKey(key)) w.put(key, value);
    }
  }
  return w.take();
}

QString Reservation::toString() const {
  return guestName.value_or(QString()) + u" (id: " + rj::show(id) + u", organizationId: " + organizationId +
         u", startDateTime: " + startDateTime.toIso8601() + u", status: " + rj::show(status) + u')';
}

}  // namespace zelmora::sales
