/*
 * Holds the reading, writing and printing that check-ins and check-outs share; the derived types
 * pass in the key of their date. read and write must get the same key, or the time is lost on the
 * way back.
 */
#include "records/attendance_record.h"

#include <nlohmann/json.hpp>

namespace zelmora::staff {

namespace {

Json attendanceOptionalText(const std::optional<QString>& v) { return v ? Json(u8(*v)) : Json(nullptr); }

// The standard text form without a zone mark.
QString attendanceDateText(const DateTime& t) { return t.toText().remove(u'Z'); }

}  // namespace

AttendanceRecord AttendanceRecord::read(const Json& json, const char* dateKey) {
  if (!json.is_object()) json::fail("record", "an object");
  AttendanceRecord r;
  r.id = json::reqString(json, "_id");
  r.type = json::reqString(json, "type");
  r.cloudPrefix = json::reqString(json, "cloudPrefix");
  r.staffId = json::optString(json, "staffId");
  r.name = json::optString(json, "name");
  r.roleId = json::optString(json, "roleId");
  r.imageLink = json::optString(json, "imageLink");
  // An absent date leaves dateTime unset; a text that does not parse fails the read, so a damaged
  // time is not taken for a missing one.
  if (const std::optional<QString> text = json::optString(json, dateKey)) {
    r.dateTime = DateTime::tryParse(*text);
    if (!r.dateTime) json::fail(dateKey, "a date-time");
  }
  return r;
}

Json AttendanceRecord::write(const char* dateKey) const {
  Json out = Json::object();
  out["_id"] = u8(id);
  out["type"] = u8(type);
  out["cloudPrefix"] = u8(cloudPrefix);
  // Unset texts are written as null, so the object has the same eight keys for each record.
  out["staffId"] = attendanceOptionalText(staffId);
  out["name"] = attendanceOptionalText(name);
  out["roleId"] = attendanceOptionalText(roleId);
  out["imageLink"] = attendanceOptionalText(imageLink);
  out[dateKey] = dateTime ? Json(u8(attendanceDateText(*dateTime))) : Json(nullptr);
  return out;
}

QString AttendanceRecord::text(const char* dateKey) const {
  // Stands in for an unset name and appears twice in the text.
  const QString n = name.value_or(QStringLiteral("null"));
  return n + QStringLiteral(" (id: ") + id + QStringLiteral(", type: ") + type + QStringLiteral(", name: ") + n +
         QStringLiteral(", ") + QString::fromLatin1(dateKey) + QStringLiteral(": ") +
         (dateTime ? attendanceDateText(*dateTime) : QStringLiteral("null")) + u')';
}

}  // namespace zelmora::staff
