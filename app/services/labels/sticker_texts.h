#pragma once
// The texts of the production sticker and the raw-material sticker, built
// from a produced or packed item and the catalog.

#include "records/sales_fwd.h"
#include "services/labels/label_raster.h"
#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmora::catalog {
class Ingredient;
}

namespace zelmora::labels {

// What the sticker texts read of the catalog. The state's catalog area
// answers it.
class StickerCatalog {
 public:
  virtual std::shared_ptr<sales::Preparation> getPreparationById(const QString& id) const = 0;
  virtual std::shared_ptr<sales::Product> getProductByRealId(const QString& realId) const = 0;
  virtual std::shared_ptr<catalog::Ingredient> getIngredientById(const QString& id) const = 0;
  virtual std::shared_ptr<sales::MeasurementItem> getMeasurementItemById(const QString& id) const = 0;

 protected:
  ~StickerCatalog() = default;
};

// "HH:mm, dd.MM.yy" of the local time.
QString stickerDateText(const DateTime& at);
// The storage text of a holding temperature ("frozen", "cold", "room"), empty
// for any other value.
QString storageConditionText(const QString& holdingTemperature);
// A number with one decimal, rounded as the exact value lies, a tie upward.
QString fixedOneDecimal(double value);
// `quantity` of an item map as held: an integer as its digits, a real in its
// shortest form with at least one decimal.
QString itemQuantityText(const Json& item);
// "<itemName>, <quantity>" and, when the unit `measurementItemId` exists,
// its name and "." straight after the quantity.
QString stickerTitle(const Json& item, const StickerCatalog& catalog);

// The production sticker of one produced item (keys itemId, itemName,
// quantity, measurementItemId; on the production screens also quantityUnit
// and portionQuantity) of a document made at `createdDateTime`. An item
// counted in portions ("quantityUnit" "portion") takes `portionQuantityText`
// after its name when one is given.
ProductionStickerTexts productionStickerTexts(const Json& item, const DateTime& createdDateTime,
                                              const StickerCatalog& catalog,
                                              const std::optional<QString>& portionQuantityText = std::nullopt);

// The raw-material sticker of an ingredient (keys itemId, itemName,
// measurementItemId) packed in `quantity` at `packedAt`.
RawMaterialStickerTexts rawMaterialStickerTexts(const Json& item, const Json& quantity, const DateTime& packedAt,
                                                const StickerCatalog& catalog);

}  // namespace zelmora::labels
