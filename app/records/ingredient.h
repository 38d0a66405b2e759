#pragma once
// A stock ingredient: its unit, costs and warehouses per organization, the
// roles that may see it, its barcodes and nutrition values.

#include "records/kcal_details.h"
#include "records/record_types.h"
#include "utils/json.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::catalog {

class Ingredient {
 public:
  std::optional<QString> id;  // "_id", handed in by the caller
  QString name;
  sales::JsonPtr category;  // as received
  QStringList barcodes;
  QString cloudPrefix;
  QString measurementItemId;
  sales::NumberMap costsPerOrganization;  // cost of one unit of `measurementItemId`
  std::optional<sales::OrderedMap<QStringList>> warehouseIdsPerOrganization;
  QStringList roles;
  std::optional<QString> holdingTemperature;
  std::optional<sales::Number> kcalTotal;
  std::shared_ptr<sales::KcalDetails> kcalDetails;

  // Fails with JsonReadError on a wrong kind and without a text "name",
  // "cloudPrefix" or "measurementItemId".
  static std::shared_ptr<Ingredient> fromJson(const Json& json, const std::optional<QString>& id);
  // The twelve keys in their order; absent values as null.
  Json toJson() const;
  std::shared_ptr<Ingredient> makeCopy() const;
  // The ingredient in the stock pickers and document lines.
  Json toItemMap() const;
  // The warehouses that keep it in `organizationId`; empty when none are named.
  QStringList warehouseIdsOf(const QString& organizationId) const;
  // "name (id: …, name: …, costsPerOrganization: …, measurementItemId: …)" for the log.
  QString toString() const;
};

using IngredientList = std::vector<std::shared_ptr<Ingredient>>;

}  // namespace zelmora::catalog
