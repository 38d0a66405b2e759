#pragma once
// A promotion or discount of the catalog. The copies that lines and checks
// hold also carry how much of the line they covered and how many cents they
// took (set by the pricing engine).

#include "records/number.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace zelmora::sales {

class Discount {
 public:
  std::optional<QString> id;
  QString name;
  QString type;  // "percentage", "fix_price", "check_percentage", "reduction"
  Number amount;
  std::optional<Number> minCheckTotal;
  std::optional<bool> includeModifiers;
  std::optional<bool> available;
  std::optional<bool> automated;
  Number appliedQuantity = 0;
  std::optional<qint64> appliedTotalCents;
  std::optional<Number> appliedProductQuantity;

  static std::shared_ptr<Discount> fromJson(const Json& json, const std::optional<QString>& id);
  // Absent stays absent; each element (a map) is read with its own "_id".
  static std::optional<std::vector<std::shared_ptr<Discount>>> listFromJson(const Json* list);
  Json toJson() const;
  std::shared_ptr<Discount> makeCopy() const;

  bool isPercentage() const { return type == u"percentage" || type == u"check_percentage"; }
  bool isCheckDiscount() const { return type == u"reduction" || type == u"check_percentage"; }
  // This application raises the price instead of lowering it.
  bool isSurcharge() const {
    return appliedTotalCents ? *appliedTotalCents < 0 : amount.toDouble() < 0;
  }
  // Whether two selections hold the same discounts, regardless of order.
  static bool sameSelection(const std::optional<std::vector<std::shared_ptr<Discount>>>& a,
                            const std::optional<std::vector<std::shared_ptr<Discount>>>& b);
  QString toString() const;
};

using DiscountList = std::vector<std::shared_ptr<Discount>>;

Json discountListToJson(const DiscountList& list);
DiscountList copyDiscounts(const DiscountList& list);
// The discounts a product or category offers, from the list under `key`:
// nulls are passed over, every other element is a map read with its own
// "_id"; absent or null reads as none.
DiscountList availableDiscountsFromJson(const Json& json, std::string_view key);

}  // namespace zelmora::sales
