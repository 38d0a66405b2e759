#pragma once
// One draught tap of an organization, with the keg connected to it.

#include "records/tap_keg.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::sales {

class DraftTap {
 public:
  QString id;  // "_id"
  std::optional<QString> cloudPrefix;
  QString organizationId;
  QString name;
  bool hasKegHistory = false;
  std::shared_ptr<TapKeg> currentKeg;  // null: the tap is free

  static std::shared_ptr<DraftTap> fromJson(const Json& json);
  Json toJson() const;
  std::shared_ptr<DraftTap> makeCopy() const;
};

using DraftTapList = std::vector<std::shared_ptr<DraftTap>>;

}  // namespace zelmora::sales
