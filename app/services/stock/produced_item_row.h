#pragma once
// One row of the production form: the item, its amount and unit, and the
// portion data when the amount is counted in portions. Numbers stay integers
// or reals as they came: a typed text without a decimal separator is an
// integer, a quotient is a real, a product is an integer only when both
// factors are.

#include "utils/json.h"

#include <QString>

#include <functional>
#include <optional>

namespace zelmora::stock {

// What the row looks up in the catalog.
struct ProducedItemUnits {
  std::optional<QString> gramId;   // the unit named "гр"
  std::optional<QString> pieceId;  // the unit named "шт"
  // Grams per portion of a preparation, none without portions.
  std::function<std::optional<double>(const QString& preparationId)> preparationPortionWeight;
};

// A typed quantity, "," read as "."; a text that is not a number (an emptied
// field) is no quantity, so the row cannot be sent until one is typed.
Json readProducedQuantity(const QString& text);
// An integer as its digits, a real with at least one decimal, empty for none.
QString producedNumberText(const Json& number);

class ProducedItemRow {
 public:
  std::optional<QString> itemId;
  std::optional<QString> name;
  std::optional<QString> type;  // "preparation" or "product"
  Json quantity;                // null or a number
  std::optional<QString> quantityUnit;  // "portion" or none
  Json portionQuantity;
  Json portionWeight;
  std::optional<QString> measurementItemId;

  // The row of a form's row map; `shown` gets the quantity field's text.
  static ProducedItemRow fromMap(const Json& map, QString* shown = nullptr);
  // The eight-key produced-item map.
  Json toMap() const;
  bool inPortions() const { return quantityUnit == QStringLiteral("portion"); }
  // The quantity field's text: the portions or the quantity, empty for none.
  QString quantityText() const;

  // A picker map chosen: the item, its default unit; the quantity kept, the portion data cleared.
  void pick(const Json& item, const ProducedItemUnits& units);
  // A new amount (the field's text already read).
  void quantityChanged(const Json& value);
  // A unit chosen ("portion" for portions).
  void measurementItemChanged(const QString& unitId, const ProducedItemUnits& units);
};

// A row that counts: a quantity present and not 0, a unit, an item id and a name.
bool producedRowComplete(const Json& map);
// Whether the rows can be sent: at least one row, and every row not removed
// complete. A form whose rows were all removed has nothing to record.
bool producedRowsValid(const std::vector<Json>& rows);
// The rows not removed, in order.
Json producedItemsToSend(const std::vector<Json>& rows);
// Whether a listed production is the one sent: the same second of creation,
// staff member, organization and items.
bool sameProduction(const Json& listed, const Json& sent);

}  // namespace zelmora::stock
