#pragma once
// A category of incoming shipments.

#include "utils/json.h"

#include <QString>

#include <memory>
#include <vector>

namespace zelmora::stock {

class ShipmentCategory {
 public:
  QString id;  // "_id", handed in by the caller
  QString cloudPrefix;
  QString name;

  // Fails with JsonReadError on a wrong kind and without a text "cloudPrefix" or "name".
  static std::shared_ptr<ShipmentCategory> fromJson(const Json& json, const QString& id);
  // A stored or cloud row, read with its own text "_id".
  static std::shared_ptr<ShipmentCategory> fromRow(const Json& row);
  Json toJson() const;
  std::shared_ptr<ShipmentCategory> makeCopy() const { return std::make_shared<ShipmentCategory>(*this); }
  // "{name, id: id}", for logs.
  QString toString() const;
};

using ShipmentCategoryList = std::vector<std::shared_ptr<ShipmentCategory>>;

}  // namespace zelmora::stock
