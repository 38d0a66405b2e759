/*
 * Works out, for each draught line of a check, the tap that pours it and the millilitres in one
 * unit. Each line passes the same stages: register and organization, a recipe that comes down to
 * one ingredient, conversion to millilitres along the chain of units, then the search for a single
 * keg. The first problem ends the whole preparation with an error code and no lines, so a caller
 * gets every draught line or none.
 */
#include "services/scanning/tap_sale_preparation.h"

#include "records/measurement_item.h"
#include "records/organization.h"
#include "records/printer_device.h"
#include "records/product.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <set>

namespace zelmora::scanning {

namespace {

sales::TapSalePreparation tapSaleError(const char* code, sales::DraftTapList taps = {}) {
  sales::TapSalePreparation p;
  p.error = QString::fromLatin1(code);
  p.taps = std::move(taps);
  return p;
}

// Lets "Мл." and "мл" compare equal.
QString normalisedUnitName(const QString& name) { return name.trimmed().toLower().remove(QLatin1Char('.')); }

// A whole number of millilitres, or none.
std::optional<qint64> wholeMillilitres(double amount) {
  // 2^53 - 1: up to here a double holds every whole number exactly, and the cast to qint64 stays
  // in range.
  constexpr double maxSafe = 9007199254740991.0;
  if (!std::isfinite(amount) || !(amount > 0) || amount > maxSafe) return std::nullopt;
  const double rounded = std::round(amount);  // half away from zero
  // Absorbs the rounding left by multiplying fractions, yet refuses a real fraction such as 333.5.
  if (std::fabs(amount - rounded) >= 0.000001) return std::nullopt;
  return qint64(rounded);
}

}  // namespace

QString tapSaleLineKey(const sales::Product& line) { return line.uniqueIdInCheck.value_or(line.id); }

sales::TapSalePreparation prepareLocalTapSale(const TapSaleInput& in) {
  sales::TapSalePreparation result;
  const auto& reg = in.fiscalRegister;
  const auto& org = in.organization;
  for (const auto& line : in.lines) {
    if (!line || !line->alcoholKran) continue;
    // Tested inside the loop, so a check without draught lines needs no fiscal register.
    if (!reg || (reg->type != u"ATOL" && reg->type != u"SHTRIKH")) return tapSaleError("FISCAL_PRINTER_REQUIRED");
    // Once this passes, the prefix and the organization are known to be present, which the uses of
    // org->id below rely on.
    if (!in.cloudPrefix || !org || org->cloudPrefix != *in.cloudPrefix || reg->cloudPrefix != in.cloudPrefix ||
        reg->organizationId != org->id)
      return tapSaleError("INVALID_ORGANIZATION");
    if (!reg->businessUnitId || reg->businessUnitId != line->businessUnitId) return tapSaleError("INVALID_BUSINESS_UNIT");
    const bool hasPreparations = line->preparations && line->preparations->is_array() && !line->preparations->empty();
    if (line->sellByWeight || hasPreparations) return tapSaleError("UNSUPPORTED_RECIPE");

    // The recipe summed by ingredient.
    std::map<QString, double> recipe;
    if (line->ingredients && !line->ingredients->is_null()) {
      if (!line->ingredients->is_array()) return tapSaleError("INVALID_RECIPE");
      for (const Json& entry : *line->ingredients) {
        if (!entry.is_object()) return tapSaleError("INVALID_RECIPE");
        const auto id = entry.find("ingredientId");
        const auto quantity = entry.find("quantity");
        if (id == entry.end() || !id->is_string() || quantity == entry.end() || !quantity->is_number())
          return tapSaleError("INVALID_RECIPE");
        const double q = quantity->get<double>();
        if (!std::isfinite(q) || q < 0) return tapSaleError("INVALID_RECIPE");
        // Skipped before it is added, so an ingredient with zero quantity does not count as a
        // second one.
        if (q == 0) continue;
        // An ingredient listed twice, say 0.25 and 0.25, becomes one entry of 0.5.
        recipe[qs(id->get<std::string>())] += q;
      }
    }
    // A line with no recipe also ends here, with size 0.
    if (recipe.size() != 1) return tapSaleError("UNSUPPORTED_RECIPE");
    const QString ingredientId = recipe.begin()->first;
    double amount = recipe.begin()->second;

    const TapSaleIngredient* ingredient = nullptr;
    int matches = 0;
    for (const auto& i : in.ingredients) {
      if (i.id == ingredientId && i.cloudPrefix == in.cloudPrefix) {
        ingredient = &i;
        ++matches;
      }
    }
    // Two records with the same id are refused like none at all, as they could name different
    // units.
    if (matches != 1) return tapSaleError("INGREDIENT_NOT_FOUND");

    std::map<QString, const sales::MeasurementItem*> units;
    for (const auto& unit : in.measurementItems) {
      // Units without an id are left out, so the dereference of unit->id in the loop below has a
      // value.
      if (unit && unit->id && in.cloudPrefix && unit->cloudPrefix == *in.cloudPrefix) units[*unit->id] = unit.get();
    }
    auto unitOf = [&](const std::optional<QString>& id) -> const sales::MeasurementItem* {
      if (!id) return nullptr;
      auto it = units.find(*id);
      return it == units.end() ? nullptr : it->second;
    };
    const sales::MeasurementItem* unit = unitOf(ingredient->measurementItemId);
    if (!unit) return tapSaleError("INVALID_VOLUME_UNIT");
    std::set<QString> passed;
    // Climbs to the root, a unit with no parent or one that names itself. For example, 2 of a unit
    // weighing 0.25 in a litre root becomes 0.5, then 500 ml.
    while (unit->rootMeasurementItemId && unit->rootMeasurementItemId != unit->id) {
      // Units that point at each other in a ring would otherwise loop forever.
      if (!passed.insert(*unit->id).second) return tapSaleError("INVALID_VOLUME_UNIT");
      const double weight = unit->weightInRoot ? unit->weightInRoot->toDouble() : 0.0;
      if (!std::isfinite(weight) || !(weight > 0)) return tapSaleError("INVALID_VOLUME_UNIT");
      amount *= weight;
      unit = unitOf(unit->rootMeasurementItemId);
      if (!unit) return tapSaleError("INVALID_VOLUME_UNIT");
    }
    const QString root = normalisedUnitName(unit->name);
    if (root == u"л" || root == u"литр" || root == normalisedUnitName(in.cloudLitre) ||
        root == normalisedUnitName(in.cloudLitreShort)) {
      amount *= 1000;
    } else if (root != u"мл" && root != normalisedUnitName(in.cloudMillilitre)) {
      return tapSaleError("INVALID_VOLUME_UNIT");
    }
    const std::optional<qint64> perUnit = wholeMillilitres(amount);
    // The total is tested but not stored: 333 ml times 1.5 gives 499.5 and is refused, and so is a
    // quantity of 0.
    const std::optional<qint64> total = wholeMillilitres(amount * line->quantityValue());
    if (!perUnit || !total) return tapSaleError("INVALID_VOLUME");

    sales::DraftTapList candidates;
    for (const auto& tap : in.taps) {
      if (!tap || tap->cloudPrefix != in.cloudPrefix || tap->organizationId != org->id) continue;
      const auto& keg = tap->currentKeg;
      if (!keg || keg->ingredientId != ingredientId || keg->businessUnitId != reg->businessUnitId) continue;
      // A keg without a marking code, or a demo one, cannot be chosen.
      if (keg->cis.isEmpty() || keg->demo()) continue;
      candidates.push_back(tap);
    }
    sales::DraftTapList kept = candidates;
    const auto chosen = in.chosenKegs.find(tapSaleLineKey(*line));
    if (chosen != in.chosenKegs.end()) {
      // A choice that matches no candidate leaves nothing, and the answer is then KEG_NOT_FOUND,
      // not another tap.
      std::erase_if(kept, [&](const auto& tap) { return tap->currentKeg->id != chosen->second; });
    }
    if (kept.empty()) return tapSaleError("KEG_NOT_FOUND");
    // Hands back the full candidate list so that the caller can offer the choice and try again
    // with chosenKegs filled.
    if (kept.size() > 1) return tapSaleError("SELECT_TAP", candidates);
    result.lines.push_back(sales::TapSaleLine{kept.front(), *perUnit});
  }
  return result;
}

}  // namespace zelmora::scanning
