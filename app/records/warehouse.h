#pragma once
// A warehouse of one organization, with whether moves and write-offs from it
// may go below its leftovers.

#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::stock {

class Warehouse {
 public:
  QString id;  // "_id", handed in by the caller
  QString cloudPrefix;
  QString name;
  std::optional<QString> organizationId;
  std::optional<bool> allowNegativeMoves;
  std::optional<bool> allowNegativeWriteoffs;

  // Fails with JsonReadError on a wrong kind and without a text "cloudPrefix" or "name".
  static std::shared_ptr<Warehouse> fromJson(const Json& json, const QString& id);
  // A stored or cloud row, read with its own text "_id".
  static std::shared_ptr<Warehouse> fromRow(const Json& row);
  Json toJson() const;
  std::shared_ptr<Warehouse> makeCopy() const { return std::make_shared<Warehouse>(*this); }
  // Only a stored true has an effect.
  bool allowsNegativeMoves() const { return allowNegativeMoves.value_or(false); }
  bool allowsNegativeWriteoffs() const { return allowNegativeWriteoffs.value_or(false); }
  // "name (organizationId: …, id: …)" for the log.
  QString toString() const;
};

using WarehouseList = std::vector<std::shared_ptr<Warehouse>>;

}  // namespace zelmora::stock
