#pragma once
// A realization: a wholesale sale to another party (a counteragent), into its
// warehouse when the buyer has one in this cloud. It waits "initiated" until a
// terminal of the receiving organization accepts or rejects it; the cloud
// tells whether the buyer has paid. Its lines stay the JSON objects the cloud sent.

#include "records/stock_document.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::stock {

// The shared fields (`StockDocumentFields`) come first in memory; the form
// writes the business unit after the source warehouse, the counteragent and
// the lines after the target warehouse.
class Realization : public StockDocumentFields {
 public:
  std::optional<QString> businessUnitId;
  std::optional<QString> counteragentId;
  Json items;         // the cloud's lines as sent (null when absent)
  bool paid = false;  // read, never written

  static std::shared_ptr<Realization> fromJson(const Json& json, std::optional<QString> id);
  static std::shared_ptr<Realization> fromRow(const Json& row);
  // Every key, null for none; neither `useRetailPricesInIngredients` nor `paid` is written.
  Json toJson() const;
  std::shared_ptr<Realization> makeCopy() const { return std::make_shared<Realization>(*this); }
};

using RealizationList = std::vector<std::shared_ptr<Realization>>;

}  // namespace zelmora::stock
