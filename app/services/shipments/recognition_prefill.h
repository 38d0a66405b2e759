#pragma once
// What the cloud recognised, as the shipment form's lines: the mapped rows
// merged with the raw rows of the document, and one line map per row. Pure:
// the catalog lookups come in as functions.
//
//   Json rows = getRecognitionIngredients(&operation, unitIdByName);
//   for (const Json& row : rows) lines.push_back(recognisedShipmentLine(row, offersUnit));

#include "records/recognition_operation.h"
#include "utils/json.h"

#include <QString>

#include <functional>
#include <optional>

namespace zelmora::shipments {

// The id of the loaded unit of this name (letter case aside); none when there is none.
using UnitIdByName = std::function<std::optional<QString>(const QString& name)>;
// Whether the ingredient (none: a row without one) offers the unit.
using OffersUnit = std::function<bool(const std::optional<QString>& ingredientId, const QString& unitId)>;

// A raw row's number written the document's way ("1 234,5|" is 1234.5);
// none when it is absent, does not read or is not finite.
Json readRecognisedNumber(const Json& value);
// The name a raw unit is looked up by: without spaces, dots, dashes, "_"
// and "|", in lower case; the packaging words give "шт". None without a text.
std::optional<QString> recognisedUnitName(const Json& raw);

// The mapped rows with their index, walked in the document's order of the
// raw rows (a raw row no mapped row names becomes a row of its own when it
// looks like goods), then the mapped rows no raw row named. A receipt
// (type "CHECK") gives its mapped rows only.
Json getRecognitionIngredients(const stock::RecognitionOperation* operation, const UnitIdByName& unitIdByName);

// One row as a form line, recalculated: the cloud's proposal kept as
// `recognizedIngredientId`, the unit only when the ingredient offers it, and
// the net unit price from the row's total.
Json recognisedShipmentLine(const Json& row, const OffersUnit& offersUnit);

}  // namespace zelmora::shipments
