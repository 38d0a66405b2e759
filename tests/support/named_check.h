#pragma once
// A check of a venue whose human and technical names are one, the start of
// the checks tests fill in further.

#include "records/check.h"

#include <QString>

#include <memory>

namespace zelmora::testing {

inline std::shared_ptr<sales::Check> namedCheck(const QString& name, const QString& cloudPrefix,
                                                const QString& organizationId) {
  auto check = std::make_shared<sales::Check>();
  check->checkHumanName = name;
  check->checkTechnicalName = name;
  check->cloudPrefix = cloudPrefix;
  check->organizationId = organizationId;
  return check;
}

}  // namespace zelmora::testing
