#pragma once
// A realization: a wholesale sale to another party (a counteragent), into its
// warehouse when the buyer has one in this cloud. It waits "initiated" until a
// terminal of the receiving organization accepts or rejects it; the cloud
// tells whether the buyer has paid. Its lines stay the JSON objects the cloud sent.

#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::stock {

class Realization {
 public:
  std::optional<QString> id;  // "_id"
  QString cloudPrefix;
  std::optional<QString> sourceWarehouseId;
  std::optional<QString> businessUnitId;
  std::optional<QString> targetWarehouseId;
  std::optional<QString> counteragentId;
  Json items;  // the cloud's lines as sent (null when absent)
  bool useRetailPricesInIngredients = false;  // read, never written
  std::optional<QString> status;
  bool paid = false;  // read, never written
  std::optional<QString> staffId;
  std::optional<QString> staffName;
  std::optional<QString> acceptedStaffId;
  std::optional<QString> acceptedStaffName;
  std::optional<QString> rejectedStaffId;
  std::optional<QString> rejectedStaffName;
  std::optional<DateTime> createdDateTime;
  std::optional<DateTime> acceptedDateTime;
  std::optional<DateTime> rejectedDateTime;

  static std::shared_ptr<Realization> fromJson(const Json& json, std::optional<QString> id);
  static std::shared_ptr<Realization> fromRow(const Json& row);
  // Every key, null for none; neither `useRetailPricesInIngredients` nor `paid` is written.
  Json toJson() const;
  std::shared_ptr<Realization> makeCopy() const { return std::make_shared<Realization>(*this); }
};

using RealizationList = std::vector<std::shared_ptr<Realization>>;

}  // namespace zelmora::stock
