#pragma once
// One cash deposit ("in") or withdrawal ("out") within a shift. The amount is
// never negative; the kind is told by `type` alone. A transaction made here
// carries its creation time as local wall-clock time.

#include "records/number.h"
#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmora::sales {

class Transaction {
 public:
  std::optional<QString> id;
  QString cloudPrefix;
  QString type;
  Number amount = 0;
  std::optional<QString> transactionTechnicalName;
  std::optional<QString> organizationId;
  std::optional<QString> transactionCategoryId;
  std::optional<QString> shiftTechnicalName;
  std::optional<QString> businessUnitId;
  std::optional<DateTime> createdDateTime;
  std::optional<QString> comments;
  std::optional<QString> staffCreatedName;

  static inline const QString typeIn = QStringLiteral("in");
  static inline const QString typeOut = QStringLiteral("out");

  // Fails with JsonReadError on a missing required field or a wrong kind.
  static std::shared_ptr<Transaction> fromJson(const Json& json, const std::optional<QString>& id);
  Json toJson() const;
  std::shared_ptr<Transaction> makeCopy() const { return std::make_shared<Transaction>(*this); }
  QString toString() const;

  struct NewTransaction {
    Number amount = 0;
    std::optional<QString> businessUnitId;
    QString cloudPrefix;
    std::optional<QString> comments;
    std::optional<QString> shiftTechnicalName;
    std::optional<QString> staffCreatedName;
    std::optional<QString> transactionCategoryId;
    QString type;
  };
  // Created now in local time; `organizationId` is left to the caller.
  static std::shared_ptr<Transaction> generateNewTransaction(const NewTransaction& args);
};

}  // namespace zelmora::sales
