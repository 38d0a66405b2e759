#pragma once
// A guest grade: a cashback level of the loyalty programme.

#include "records/number.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmora::sales {

class GuestGrade {
 public:
  QString id;  // `_id`
  QString name;
  std::optional<Number> cashback;

  // Reads `_id` from the map; a grade without a text `name` fails.
  static std::shared_ptr<GuestGrade> fromJson(const Json& json);
  static std::shared_ptr<GuestGrade> fromJson(const Json& json, const QString& id);
  // `_id`, `name`, `cashback`.
  Json toJson() const;
  std::shared_ptr<GuestGrade> makeCopy() const { return std::make_shared<GuestGrade>(*this); }
  // "name: Gold, cashback: 5"
  QString toString() const;
};

}  // namespace zelmora::sales
