#pragma once
// A legal entity of an organization: it owns a fiscal register and its
// receipts, and its settings decide how they are fiscalized.

#include "records/record_types.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmora::sales {

class BusinessUnit {
 public:
  QString id;  // `_id`
  QString cloudPrefix;
  QString name;
  std::optional<QString> inn;
  std::optional<Number> taxationType;
  std::optional<Number> nds;
  std::optional<bool> fiscalization;
  bool cashFiscalization = true;  // false only for a JSON false
  std::optional<bool> chestniyZnak;
  std::optional<bool> chestniyZnakTspiot;
  std::optional<QString> chestniyZnakKktToken;  // an API key: never logged
  JsonPtr chestniyZnakCdnList;                  // a list, or null when absent
  std::optional<bool> rememberCashierAtOpening;

  static std::shared_ptr<BusinessUnit> fromJson(const Json& json);
  // The 13 keys in field order.
  Json toJson() const;
  std::shared_ptr<BusinessUnit> makeCopy() const;
  QString toString() const;
};

}  // namespace zelmora::sales
