#pragma once
// Which tap pours each draught line of a check and how many millilitres one
// unit takes, worked out from the loaded taps, recipes and units alone.

#include "records/sales_fwd.h"
#include "records/tap_sale.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::scanning {

// The fields of a stock ingredient the preparation reads.
struct TapSaleIngredient {
  QString id;
  std::optional<QString> cloudPrefix;
  std::optional<QString> measurementItemId;
};

struct TapSaleInput {
  std::optional<QString> cloudPrefix;
  std::shared_ptr<sales::PrinterDevice> fiscalRegister;
  std::vector<TapSaleIngredient> ingredients;
  std::vector<std::shared_ptr<sales::MeasurementItem>> measurementItems;
  std::shared_ptr<sales::Organization> organization;
  std::vector<std::shared_ptr<sales::Product>> lines;
  std::map<QString, QString> chosenKegs;  // line key → keg `_id`
  sales::DraftTapList taps;
  // The account-language names of "л", "литр" and "мл" (as AppStrings gives them).
  QString cloudLitreShort = QStringLiteral("л");
  QString cloudLitre = QStringLiteral("литр");
  QString cloudMillilitre = QStringLiteral("мл");
};

sales::TapSalePreparation prepareLocalTapSale(const TapSaleInput& input);

// The line key of the keg choice: the line's unique id in the check, else its `_id`.
QString tapSaleLineKey(const sales::Product& line);

}  // namespace zelmora::scanning
