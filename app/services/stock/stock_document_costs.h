#pragma once
// The arithmetic of stock document lines (the JSON objects a transfer,
// realization or production document carries): unit and total costs, retail
// amounts, a realization's sales price, document totals, the money text of
// the stock cards and their frame. Pure: no widgets, no storage, no clock.
// A value counts as a number only when it is an integer or a real.

#include "utils/json.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

namespace zelmora::stock {

using Amount = std::optional<double>;

// The line's `cost` when it is a number; else the entry of
// `costsPerOrganization` under the organization ("null" for an empty id),
// times `weightInRoot` (1 when none) for an ingredient line; none when that
// entry is not a number.
Amount stockItemUnitCost(const Json& line, const QString& organizationId, std::optional<double> weightInRoot);
// `totalItemCost` when it is a number; else unit cost × `quantity`; else none.
Amount stockItemTotalCost(const Json& line, Amount unitCost);
// The unit cost shown for a line: a portion line's is per portion (the line's
// `portionWeight`, else `preparationPortionWeight`, else 1).
Amount stockItemShownUnitCost(const Json& line, Amount unitCost, std::optional<double> preparationPortionWeight);
bool stockItemIsPortion(const Json& line);
bool stockItemIsIngredient(const Json& line);

// An ingredient line's `retailPrice`; none for any other line.
Amount stockItemRetailPrice(const Json& line);
// None for a line that is not an ingredient; else `totalItemRetailPrice`, else retail price × `quantity`.
Amount stockItemRetailTotal(const Json& line);
// None for no lines; else the sum of ingredient lines' retail totals and
// `otherItemTotal` of the others, none as soon as one is none.
Amount stockDocumentRetailTotal(const Json& items, const std::function<Amount(const Json&)>& otherItemTotal);

// The sum of `price` over the lines; none for no lines or as soon as one is none.
Amount stockDocumentTotal(const Json& items, const std::function<Amount(const Json&)>& price);

// A realization line's sales price: the `costsPerOrganization` entry of the
// buyer's organization ("null" for an empty id) × `quantity` × `weightInRoot`
// (1 when none), for every line type; none when either is not a number.
Amount realizationSalesPrice(const Json& line, const QString& targetOrganizationId,
                             std::optional<double> weightInRoot);

// "1 234,50 ₽": "#,##0.00" in Russian conventions (no-break-space groups,
// decimal comma, halves away from zero), one space and `currencySign`; "—" for none.
QString stockMoneyText(Amount amount, const QString& currencySign);

// The frame of a stock document card.
struct StockCardFrame {
  QColor fill;
  QColor border;  // one pixel wide
  double radius = 14;
  QColor shadow;  // offset (0, 1), blur 2
};
StockCardFrame stockDocumentDecoration(bool dark, const QColor& color, bool pending = false);

}  // namespace zelmora::stock
