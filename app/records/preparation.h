#pragma once
// A semi-finished product: output weight or portions of one batch, recipe,
// costs per organization, expiry and holding temperature.

#include "records/kcal_details.h"
#include "records/record_types.h"
#include "utils/json.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace zelmora::sales {

class Preparation {
 public:
  std::optional<QString> id;
  QString cloudPrefix;
  QString name;
  Number outputWeight;
  std::optional<Number> outputPortions;
  std::optional<Number> kcalTotal;
  std::shared_ptr<KcalDetails> kcalDetails;
  JsonPtr ingredients;   // recipe rows as read (a list, never null)
  JsonPtr preparations;  // nested preparation rows as read (a list, never null)
  NumberMap costsPerOrganization;  // cost of one batch
  std::optional<OrderedMap<QStringList>> warehouseIdsPerOrganization;
  std::optional<Number> consumeUntil;
  std::optional<QString> holdingTemperature;

  Preparation();
  static std::shared_ptr<Preparation> fromJson(const Json& json, const std::optional<QString>& id);
  Json toJson() const;
  std::shared_ptr<Preparation> makeCopy() const;
  // The preparation in the stock pickers, with the cost of one unit of output weight.
  Json toItemMap() const;
  // outputWeight / outputPortions when both are above 0.
  std::optional<double> portionWeight() const;
  QString toString() const;
};

}  // namespace zelmora::sales
