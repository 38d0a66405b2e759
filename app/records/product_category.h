#pragma once
// A menu category with its parent, order, discount rules and label printing.

#include "records/discount.h"
#include "records/number.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmora::sales {

class ProductCategory {
 public:
  std::optional<QString> id;
  QString name;
  QString cloudPrefix;
  std::optional<QString> parentCategoryId;
  std::optional<Number> orderInKassa;
  DiscountList discountsAvailable;
  bool discountsNotApplicable = false;
  bool personalDiscountNotApplicable = false;
  bool hidden = false;
  std::optional<QString> fiscPrefix;
  std::optional<QString> imageLink;
  bool constructorType = false;
  std::optional<bool> printProductLabels;

  static std::shared_ptr<ProductCategory> fromJson(const Json& json, const std::optional<QString>& id);
  Json toJson() const;
  // A new category with its own list of discount copies.
  std::shared_ptr<ProductCategory> makeCopy() const;
  QString toString() const;
};

}  // namespace zelmora::sales
