#pragma once
// A category of cash deposits and withdrawals, a reference list of the cloud.
// Only categories available on the terminal are offered; all serve for names.

#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmora::sales {

class TransactionCategory {
 public:
  std::optional<QString> id;
  QString cloudPrefix;
  QString name;
  bool availableOnTerminal = false;

  // Fails with JsonReadError without `cloudPrefix`, `name` or a boolean `availableOnTerminal`.
  static std::shared_ptr<TransactionCategory> fromJson(const Json& json, const std::optional<QString>& id);
  Json toJson() const;
  std::shared_ptr<TransactionCategory> makeCopy() const { return std::make_shared<TransactionCategory>(*this); }
  QString toString() const;
};

}  // namespace zelmora::sales
