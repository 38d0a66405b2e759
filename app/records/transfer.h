#pragma once
// A transfer of goods from one warehouse to another of the same cloud. It
// waits "initiated" until a terminal of the receiving organization accepts or
// rejects it. Its lines stay the JSON objects the cloud sent.

#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::stock {

class Transfer {
 public:
  std::optional<QString> id;  // "_id"
  QString cloudPrefix;
  std::optional<QString> sourceWarehouseId;
  std::optional<QString> targetWarehouseId;
  Json transferItems;  // the cloud's lines as sent (null when absent)
  bool useRetailPricesInIngredients = false;  // read, never written
  std::optional<QString> status;
  std::optional<QString> staffId;
  std::optional<QString> staffName;
  std::optional<QString> acceptedStaffId;
  std::optional<QString> acceptedStaffName;
  std::optional<QString> rejectedStaffId;
  std::optional<QString> rejectedStaffName;
  std::optional<DateTime> createdDateTime;
  std::optional<DateTime> acceptedDateTime;
  std::optional<DateTime> rejectedDateTime;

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
