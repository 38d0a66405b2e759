#pragma once
// A transfer of goods from one warehouse to another of the same cloud. It
// waits "initiated" until a terminal of the receiving organization accepts or
// rejects it. Its lines stay the JSON objects the cloud sent.

#include "records/stock_document.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::stock {

// The shared fields (`StockDocumentFields`) come first in memory; the form
// writes `transferItems` after the target warehouse.
class Transfer : public StockDocumentFields {
 public:
  Json transferItems;  // the cloud's lines as sent (null when absent)

  // Fails with JsonReadError on a wrong kind, without a text "cloudPrefix" and
  // on a date-time that is not ISO-8601 text. Other texts of another kind read as none.
  static std::shared_ptr<Transfer> fromJson(const Json& json, std::optional<QString> id);
  // A cloud row, read with its own "_id".
  static std::shared_ptr<Transfer> fromRow(const Json& row);
  // Every key, null for none; `useRetailPricesInIngredients` is not written.
  Json toJson() const;
  std::shared_ptr<Transfer> makeCopy() const { return std::make_shared<Transfer>(*this); }
};

using TransferList = std::vector<std::shared_ptr<Transfer>>;

}  // namespace zelmora::stock
