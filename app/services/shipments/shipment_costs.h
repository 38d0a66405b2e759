#pragma once
// The arithmetic of incoming-shipment lines. A line is a JSON map (the form's
// list, the recognised rows and the saved shipment's `ingredients` hold the
// same maps); a key that is missing or null is absent, and a missing key stays
// missing: only the keys an operation names are written. Every shipment amount
// is rounded through `money`, so the form, the save and the cards agree.
// Pure: no widgets, no storage, no clock.

#include "utils/json.h"

#include <optional>

namespace zelmora::shipments {

class ShipmentCosts final {
 public:
  ShipmentCosts() = delete;

  // To cents, halves away from zero after a nudge of 1e-10 (1.005 → 1.01,
  // -0.125 → -0.12); never a negative zero.
  static double money(double x);
  // The net unit price: `baseCost` when present, else `cost`, else 0.
  static double baseCost(const Json& line);
  // Recomputes `baseCost`, `baseTax`, `tax`, `baseTotalItemCost`, `cost` and
  // `totalItemCost` in place. A recognised row that brought only a total is
  // first split into its unit price (or, without a quantity, only its VAT).
  // An absent quantity is priced as one unit and stays absent.
  static void recalculateItem(Json& line);
  // Spreads `amount` (currency units, not negative) over the visible lines
  // that have a quantity and a price, by net price × quantity, in whole cents;
  // the last such line takes what is left. Every other line gets 0. Then
  // every line (hidden ones too) is recalculated.
  static void distributeDelivery(Json& lines, double amount);
  // The visible lines' totals without their delivery shares.
  static double documentTotal(const Json& lines);
  // The visible lines' totals with their delivery shares.
  static double totalWithDelivery(const Json& lines);

  // A line's number under `key`; none when absent or not a number.
  static std::optional<double> number(const Json& line, const char* key);
  static bool isHidden(const Json& line);
};

}  // namespace zelmora::shipments
