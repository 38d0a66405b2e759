#pragma once
// A check-in or check-out as the cloud's journals list it: who, when, and the
// address of the photo taken. The two kinds differ only in the name of their
// date key (`Checkin`, `Checkout`).

#include "utils/date_time.h"
#include "utils/json.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>

namespace zelmora::staff {

class AttendanceRecord {
 public:
  QString id;  // "_id"
  QString type;
  QString cloudPrefix;
  std::optional<QString> staffId;
  std::optional<QString> name;
  std::optional<QString> roleId;
  std::optional<QString> imageLink;
  std::optional<DateTime> dateTime;  // "checkinDateTime" / "checkoutDateTime"

 protected:
  // Fails with JsonReadError on a missing required key, a wrong kind or a date-time that does not parse.
  static AttendanceRecord read(const Json& json, const char* dateKey);
  Json write(const char* dateKey) const;
  QString text(const char* dateKey) const;
};

class Checkin final : public AttendanceRecord {
 public:
  static constexpr auto dateKey = "checkinDateTime";
  static Checkin fromJson(const Json& json) { return Checkin(read(json, dateKey)); }
  Json toJson() const { return write(dateKey); }
  QString toString() const { return text(dateKey); }
  Checkin makeCopy() const { return *this; }

 private:
  explicit Checkin(AttendanceRecord r) : AttendanceRecord(std::move(r)) {}
};

class Checkout final : public AttendanceRecord {
 public:
  static constexpr auto dateKey = "checkoutDateTime";
  static Checkout fromJson(const Json& json) { return Checkout(read(json, dateKey)); }
  Json toJson() const { return write(dateKey); }
  QString toString() const { return text(dateKey); }
  Checkout makeCopy() const { return *this; }

 private:
  explicit Checkout(AttendanceRecord r) : AttendanceRecord(std::move(r)) {}
};

}  // namespace zelmora::staff
