#pragma once
// A hall of the floor plan: a named room of a venue that holds tables.

#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmora::sales {

class GuestHall {
 public:
  QString id;  // `_id`
  QString cloudPrefix;
  QString name;
  std::optional<QString> organizationId;

  // Reads `_id` from the map.
  static std::shared_ptr<GuestHall> fromJson(const Json& json);
  // The id comes separately (a created hall's reply carries it beside the rest).
  static std::shared_ptr<GuestHall> fromJson(const Json& json, const QString& id);
  // The four keys in field order.
  Json toJson() const;
  std::shared_ptr<GuestHall> makeCopy() const { return std::make_shared<GuestHall>(*this); }
  QString toString() const;
};

}  // namespace zelmora::sales
