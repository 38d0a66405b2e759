#pragma once
// A kitchen station with its roles, ticket printing and readiness control.

#include "records/record_types.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmora::sales {

class CookingPlace {
 public:
  std::optional<QString> id;
  QString cloudPrefix;
  QString name;
  JsonPtr roles;  // carried as read; null = absent
  std::optional<bool> readinessControl;
  std::optional<bool> printChecks;
  std::optional<QString> iconLink;

  static std::shared_ptr<CookingPlace> fromJson(const Json& json, const std::optional<QString>& id);
  Json toJson() const;
  std::shared_ptr<CookingPlace> makeCopy() const;
  QString toString() const;
};

}  // namespace zelmora::sales
