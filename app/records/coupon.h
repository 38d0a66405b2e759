#pragma once
// A promo coupon issued for a guest's phone, that an online order can name
// for its check.

#include "records/number.h"
#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace zelmora::sales {

class Coupon {
 public:
  std::optional<QString> id;
  QString type;  // "fix_price" or "percentage"
  QString cloudPrefix;
  std::optional<QString> clientPhone;
  std::optional<QString> name;
  std::optional<QString> description;
  std::optional<Number> amount;
  std::optional<Number> maximumQuantity;
  Number validMinutes;
  bool includeModifiers = false;
  DateTime createdDateTime;
  QStringList categoriesAvailable;
  QStringList productsAvailable;

  static std::shared_ptr<Coupon> fromJson(const Json& json, const std::optional<QString>& id);
  Json toJson() const;
  std::shared_ptr<Coupon> makeCopy() const;
  QString toString() const;
};

}  // namespace zelmora::sales
