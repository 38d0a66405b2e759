#include "services/stock/inventory_runner_rules.h"

#include <QLocale>

#include <cmath>

namespace zelmora::stock {

QString inventoryWeekdayName(const DateTime& now) {
  static const char* const names[] = {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
  const int day = now.toLocal().weekday();
  return QString::fromLatin1(names[(day >= 1 && day <= 7 ? day : 1) - 1]);
}

InventoryVerdict inventoryVerdict(double amount, double expected) {
  if (amount < expected * 0.7) return InventoryVerdict::TooLittle;
  if (amount > expected * 1.3) return InventoryVerdict::TooMuch;
  return InventoryVerdict::Fine;
}

double inventoryExpectedLeftover(const WarehouseReportIndex& report, bool reportPresent, const QString& itemId,
                                 bool portionMode, std::optional<double> portionWeight, const InventoryUnits& units) {
  if (!reportPresent) return 0;
  const double quantity = report.latestQuantity(itemId);
  if (portionMode) return portionWeight && *portionWeight != 0 ? quantity / *portionWeight : quantity;
  if (units.baseUnitId && units.countUnitId && *units.baseUnitId != *units.countUnitId && units.countWeightInRoot &&
      *units.countWeightInRoot != 0) {
    return quantity / *units.countWeightInRoot;
  }
  return quantity;
}

std::optional<double> inventoryAmountInPortions(std::optional<double> amount, double weightInRoot, double portionWeight) {
  if (!amount || portionWeight == 0) return amount;
  return *amount * weightInRoot / portionWeight;
}

std::optional<double> inventoryAmountInUnit(std::optional<double> amount, double weightInRoot, double portionWeight) {
  if (!amount || weightInRoot == 0) return amount;
  return *amount * portionWeight / weightInRoot;
}

QString inventoryAmountText(std::optional<double> amount) {
  if (!amount) return {};
  if (std::isfinite(*amount) && std::trunc(*amount) == *amount && std::fabs(*amount) < 1e15) {
    return QString::number(*amount, 'f', 1);
  }
  return QString::number(*amount, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> inventoryAmountFromText(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  QString plain = text;
  plain.replace(u',', u'.');
  bool ok = false;
  const double value = plain.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<InventoryUpdate> inventoryItemUpdate(const InventoryChecklist& checklist, const InventoryItem& item,
                                                   const InventoryCount& count, const std::optional<QString>& gramUnitId) {
  const bool portions = count.portionMode;
  if (portions && !gramUnitId) return std::nullopt;
  // An item not counted today goes out as a skip, whatever the field held.
  const std::optional<double> amount = count.skippedToday ? std::nullopt : count.amount;
  const double portionWeight = count.portionWeight.value_or(0);
  InventoryItemResult result;
  result.cloudPrefix = item.cloudPrefix;
  result.ingredientId = item.ingredientId;
  result.organizationId = checklist.organizationId;
  result.cookingPlaceId = checklist.cookingPlaceId;
  result.value = amount ? (portions ? *amount * portionWeight : *amount) : 0;
  result.measurementItemId = portions ? gramUnitId : std::optional<QString>(item.measurementItemId);
  if (portions) {
    result.quantityUnit = QStringLiteral("portion");
    result.portionQuantity = amount;
    result.portionWeight = count.portionWeight;
  }
  InventoryUpdate update;
  update.ingredientIdForLatestValue = item.ingredientId;
  if (amount) {
    const double weight = count.countWeightInRoot != 0 ? count.countWeightInRoot : 1;
    update.ingredientAmount = portions ? *amount * portionWeight / weight : *amount;
  }
  update.inventoryItemResult = std::move(result);
  update.shouldSkip = count.skippedToday;
  return update;
}

}  // namespace zelmora::stock
