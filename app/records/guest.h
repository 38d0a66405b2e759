#pragma once
// A loyalty guest of the venue as the cloud keeps it. The terminal never
// stores guests: a guest lives in the screen that fetched it.

#include "records/number.h"
#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmora::sales {

class Guest {
 public:
  QString id;  // `_id`; empty (written as null) for a guest not yet in the cloud
  std::optional<QString> realId;  // the client id written into checks
  QString phone;
  std::optional<QString> name;
  std::optional<QString> address;
  std::optional<bool> blacklist;
  std::optional<bool> hardGuest;
  std::optional<Number> personalDiscount;  // percent
  std::optional<DateTime> birthdate;
  std::optional<bool> freeDelivery;
  std::optional<Number> bonus;
  std::optional<Number> gross;
  std::optional<QString> barcode;
  std::optional<QString> gradeId;

  static constexpr int keyCount = 14;

  // Reads `_id` from the map (it must be text).
  static std::shared_ptr<Guest> fromJson(const Json& json);
  // `phone` must be text; a `birthdate` that is not an ISO-8601 text fails.
  static std::shared_ptr<Guest> fromJson(const Json& json, const QString& id);
  // All fourteen keys, nulls included; `birthdate` in its plain text form.
  Json toJson() const;
  std::shared_ptr<Guest> makeCopy() const { return std::make_shared<Guest>(*this); }

  // A new guest from a phone number alone, the form the terminal creates.
  static Guest fromPhone(const QString& phone);
};

}  // namespace zelmora::sales
