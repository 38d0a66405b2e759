#pragma once
// A product marking code approved by the national marking service, kept on
// its check line, with optional draught-beer data.

#include "records/number.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmora::sales {

class CheckedKmCode {
 public:
  QString reqId;
  Number reqTimestamp;
  QString code;
  std::optional<QString> expireDate;
  std::optional<QString> productionDate;
  std::optional<Number> mrp;  // maximum retail price in kopecks
  std::optional<QString> tapId;
  std::optional<QString> kegId;
  std::optional<QString> kegCis;
  std::optional<QString> ingredientId;
  std::optional<qint64> portionMl;

  static std::shared_ptr<CheckedKmCode> fromJson(const Json& json);
  Json toJson() const;
  std::shared_ptr<CheckedKmCode> makeCopy() const { return std::make_shared<CheckedKmCode>(*this); }
  QString toString() const;
};

}  // namespace zelmora::sales
