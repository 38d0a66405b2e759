#pragma once
// One option of a modifier group: its added prices, the units chosen on a
// line, its availability per organization and its nutrition.

#include "records/record_types.h"
#include "utils/pooled_allocator.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmora::sales {

class ModifierOption {
 public:
  QString name;
  std::optional<Number> addPrice;
  std::optional<Number> addPriceWithDiscounts;
  std::optional<Number> yandexEatsPrice;
  std::optional<Number> appliedQuantity;  // absent or 0: not chosen
  // The three maps, the lists and kcalDetails are shared with copies.
  JsonPtr availableMap;  // organization id → value, never null; only the boolean true counts
  std::shared_ptr<NumberMap> addPricesPerOrganization = std::make_shared<NumberMap>();
  std::shared_ptr<NumberMap> costsPerOrganization = std::make_shared<NumberMap>();
  std::optional<Number> kcalTotal;
  JsonPtr kcalDetails;  // the value as read, any kind; null = absent
  std::optional<Number> minAllowed;
  std::optional<Number> maxAllowed;
  std::optional<bool> autoApplyInside;
  std::optional<bool> autoApplyTakeaway;
  std::optional<bool> autoApplyDelivery;
  JsonPtr ingredients;
  JsonPtr preparations;
  JsonPtr products;
  std::optional<bool> printProductLabels;
  std::optional<Number> autoApplyQuantity;

  ModifierOption();
  static std::shared_ptr<ModifierOption> fromJson(const Json& json);
  Json toJson() const;
  // Same values; the maps, lists and kcalDetails are the same objects.
  std::shared_ptr<ModifierOption> makeCopy() const {
    return std::allocate_shared<ModifierOption>(utils::PooledAllocator<ModifierOption>{}, *this);
  }
  QString toString() const;

  bool isChosen() const { return appliedQuantity && appliedQuantity->toDouble() > 0; }
  bool isAvailableIn(const QString& organizationId) const;
  // The added price in an organization: its own number, else addPrice, else 0.
  double addPriceIn(const QString& organizationId) const;
};

}  // namespace zelmora::sales
