#pragma once
// A supplier or customer of the stock documents. One without a type is
// offered in both roles.

#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::stock {

class Counteragent {
 public:
  QString id;  // "_id", handed in by the caller
  QString cloudPrefix;
  QString name;
  std::optional<QString> type;  // "supplier", "customer" or none

  // Fails with JsonReadError on a wrong kind and without a text "cloudPrefix" or "name".
  static std::shared_ptr<Counteragent> fromJson(const Json& json, const QString& id);
  // A stored or cloud row, read with its own text "_id".
  static std::shared_ptr<Counteragent> fromRow(const Json& row);
  Json toJson() const;
  std::shared_ptr<Counteragent> makeCopy() const { return std::make_shared<Counteragent>(*this); }
  // {"itemId", "itemName", "type": "counteragent"} for the pickers.
  Json toItemMap() const;
  // "{name, id: …, type: …}" for the log.
  QString toString() const;
};

using CounteragentList = std::vector<std::shared_ptr<Counteragent>>;

}  // namespace zelmora::stock
