/*
 * Works out price, tax and totals of shipment lines and shares a delivery amount among them.
 * recalculateItem is the core: distributeDelivery first writes every line's `spreadedDeliveryCost`
 * and then runs it, because `cost` and `totalItemCost` include that share. The two document totals
 * only add up stored values, so they are right only after recalculation. `taxType` is used as a
 * fraction, such as 0.2.
 */
#include "services/shipments/shipment_costs.h"

#include "utils/money.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zelmora::shipments {

namespace {

const Json* costsPresent(const Json& line, const char* key) {
  if (!line.is_object()) return nullptr;
  const Json* v = json::member(line, key);
  return v && !v->is_null() ? v : nullptr;
}

double costsOrZero(const Json& line, const char* key) { return ShipmentCosts::number(line, key).value_or(0.0); }

// Whole units, halves away from zero, through the money helper; +0.0 for a
// negative zero.
double costsRounded(double x) {
  const double r = money::roundToWholeUnits(x);
  return r == 0 ? 0.0 : r;
}

}  // namespace

// Before `::` the language looks up only namespaces, types and templates, so this member's name
// does not hide the `money` namespace.
double ShipmentCosts::money(double x) { return money::roundToCentsNudged(x); }

std::optional<double> ShipmentCosts::number(const Json& line, const char* key) {
  const Json* v = costsPresent(line, key);
  // Text such as "5" is not converted and counts as absent.
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

bool ShipmentCosts::isHidden(const Json& line) {
  const Json* v = costsPresent(line, "hidden");
  return v && v->is_boolean() && v->get<bool>();
}

double ShipmentCosts::baseCost(const Json& line) {
  if (const auto b = number(line, "baseCost")) return *b;
  if (const auto c = number(line, "cost")) return *c;
  return 0;
}

void ShipmentCosts::recalculateItem(Json& line) {
  if (!line.is_object()) return;
  // A recognised row with nothing but its total.
  if (costsPresent(line, "originalName") && !costsPresent(line, "cost") && !costsPresent(line, "baseCost") &&
      costsPresent(line, "totalItemCost")) {
    // `totalItemCost` includes the delivery share, so the share comes off before the price is
    // derived.
    const double p = costsOrZero(line, "totalItemCost") - costsOrZero(line, "spreadedDeliveryCost");
    const double t = costsOrZero(line, "taxType");
    const double q = costsOrZero(line, "quantity");
    if (q > 0) {
      line["baseCost"] = p / (q * (1 + t));
    } else {
      line["baseTotalItemCost"] = p;
      // Takes the tax out of a gross amount: 120 at rate 0.2 gives 120 × 0.2 / 1.2 = 20.
      line["baseTax"] = t == 0 ? Json() : Json(money(p * t / (1 + t)));
      line["tax"] = line["baseTax"];
      // Going on would price the line at 0 and overwrite the only amount it came with.
      return;
    }
  }
  const double q = number(line, "quantity").value_or(1.0);
  const double d = costsOrZero(line, "spreadedDeliveryCost");
  const double t = costsOrZero(line, "taxType");
  // The price keeps the kind it came in (a whole number stays one).
  Json bJson(0);
  if (const Json* v = costsPresent(line, "baseCost"); v && v->is_number()) bJson = *v;
  else if (const Json* c = costsPresent(line, "cost"); c && c->is_number()) bJson = *c;
  const double b = bJson.get<double>();
  // Keeping the net price here matters on the next run: `cost` may by then include delivery, and
  // starting from it would add the share twice.
  line["baseCost"] = bJson;
  const double n = b * q;
  line["baseTax"] = t == 0 ? Json() : Json(money(n * t));
  line["tax"] = line["baseTax"];
  const double g = n * (1 + t);
  line["baseTotalItemCost"] = money(g);
  if (q > 0 && d != 0) {
    // Delivery is spread per unit and kept to four decimals: price 100, quantity 3 and share 10
    // give 103.3333.
    line["cost"] = costsRounded((b + d / q) * 10000 + 0.0000000001) / 10000;
  } else {
    line["cost"] = bJson;
  }
  line["totalItemCost"] = money(g + d);
}

void ShipmentCosts::distributeDelivery(Json& lines, double amount) {
  if (!lines.is_array()) return;
  std::vector<std::size_t> eligible;
  double w = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Json& line = lines[i];
    if (isHidden(line) || costsOrZero(line, "quantity") <= 0 || baseCost(line) <= 0) continue;
    eligible.push_back(i);
    w += baseCost(line) * costsOrZero(line, "quantity");
  }
  // Shares are counted in whole cents. Spreading 10.00 over three lines of equal value gives 3.33,
  // 3.33 and 3.34.
  const double total = money::roundToWholeUnits(amount * 100);
  double remaining = total;
  std::vector<bool> shared(lines.size(), false);
  for (std::size_t k = 0; k < eligible.size(); ++k) {
    Json& line = lines[eligible[k]];
    double share = remaining;
    if (k + 1 < eligible.size()) {
      share = money::roundToWholeUnits((total * baseCost(line)) * costsOrZero(line, "quantity") / w);
      // Rounding up can use the amount up early. With 2 cents over four equal lines the first two
      // take 1 each; without the clamp the third would too and the last would get -1.
      share = std::clamp(share, 0.0, std::max(0.0, remaining));
    }
    line["spreadedDeliveryCost"] = costsRounded(share) / 100;
    remaining -= share;
    shared[eligible[k]] = true;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Json& line = lines[i];
    if (!line.is_object()) continue;
    // Clears a share left from an earlier run, for example on a line hidden since.
    if (!shared[i]) line["spreadedDeliveryCost"] = 0;
    recalculateItem(line);
  }
}

double ShipmentCosts::documentTotal(const Json& lines) {
  double sum = 0;
  if (lines.is_array()) {
    for (const Json& line : lines) {
      if (isHidden(line)) continue;
      sum += costsOrZero(line, "totalItemCost");
      sum -= costsOrZero(line, "spreadedDeliveryCost");
    }
  }
  return money(sum);
}

double ShipmentCosts::totalWithDelivery(const Json& lines) {
  double sum = 0;
  if (lines.is_array()) {
    for (const Json& line : lines) {
      if (!isHidden(line)) sum += costsOrZero(line, "totalItemCost");
    }
  }
  return money(sum);
}

}  // namespace zelmora::shipments
