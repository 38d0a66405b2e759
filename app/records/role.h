#pragma once
// A staff role of the cloud with its access modules ("showsInSchedule" puts
// the role's staff into the schedule).

#include "records/record_types.h"
#include "utils/json.h"

#include <QString>

#include <memory>

namespace zelmora::sales {

class Role {
 public:
  QString id;  // `_id`
  QString name;
  QString cloudPrefix;
  JsonPtr accessModules;  // always a map

  static std::shared_ptr<Role> fromJson(const Json& json);
  // Writer order: `_id`, cloudPrefix, name, accessModules.
  Json toJson() const;
  std::shared_ptr<Role> makeCopy() const;
  QString toString() const;
};

}  // namespace zelmora::sales
