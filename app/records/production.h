#pragma once
// A production document: preparations and products made in an organization
// and brought into one of its warehouses. The produced items stay plain maps,
// as the form writes them or as the cloud sent them (with its cost keys).

#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::stock {

class Production {
 public:
  std::optional<QString> id;  // "_id"; none on a document made here, written as null
  QString cloudPrefix;
  std::optional<QString> organizationId;
  std::optional<QString> warehouseId;
  Json producedItems;  // a list of item maps as given (null when absent)
  std::optional<QString> staffId;
  std::optional<QString> staffName;
  std::optional<DateTime> createdDateTime;

  // Fails with JsonReadError on a map of the wrong kind, without a text
  // "cloudPrefix" and on a date-time that is not ISO-8601 text.
  static std::shared_ptr<Production> fromJson(const Json& json, std::optional<QString> id);
  // A cloud row, read with its own "_id".
  static std::shared_ptr<Production> fromRow(const Json& row);
  // The eight keys in their order; `createdDateTime` in UTC with "Z".
  Json toJson() const;
  // "<_id> (organizationId: <id>, items: <items>)", for logs.
  QString toString() const;
  std::shared_ptr<Production> makeCopy() const { return std::make_shared<Production>(*this); }
};

using ProductionList = std::vector<std::shared_ptr<Production>>;

}  // namespace zelmora::stock
