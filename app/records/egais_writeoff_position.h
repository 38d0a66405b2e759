#pragma once
// One bottle of a marked EGAIS write-off act as the cloud keeps it.

#include "utils/json.h"

#include <QString>

#include <optional>

namespace zelmora::egais {

class EgaisWriteoffPosition {
 public:
  std::optional<QString> positionNumber;  // a number the cloud sent comes as its text form
  std::optional<QString> fullName;
  Json quantity;  // a number or null, as sent
  std::optional<QString> mark;
  std::optional<QString> informF2RegId;
  std::optional<QString> FARegId;
  Json price;  // a number or null, as sent
  std::optional<QString> saleProductName;

  // Fails with JsonReadError on a value that is no map or of the wrong kind.
  static EgaisWriteoffPosition fromJson(const Json& json);
  Json toJson() const;

  // The price when it is a finite number.
  std::optional<double> priceValue() const;
  // "№3. Name (quantity: 1)".
  QString toString() const;
};

}  // namespace zelmora::egais
