#pragma once
// A unit of measure with its root unit and its weight in the root.

#include "records/number.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmora::sales {

class MeasurementItem {
 public:
  std::optional<QString> id;
  std::optional<QString> rootMeasurementItemId;  // absent for a base unit
  QString name;
  QString cloudPrefix;
  std::optional<Number> weightInRoot;

  static std::shared_ptr<MeasurementItem> fromJson(const Json& json, const std::optional<QString>& id);
  Json toJson() const;
  std::shared_ptr<MeasurementItem> makeCopy() const { return std::make_shared<MeasurementItem>(*this); }
  QString toString() const;
};

}  // namespace zelmora::sales
