#pragma once
// The rows of the barcode binding page, kept as the maps the cloud takes
// ({barcode, productName, productId, productPrice, hidden}): where they come
// from, when the set may be sent and which barcode repeats. No widgets here.

#include "records/product.h"
#include "services/stock/stock_presentation.h"
#include "utils/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelmora::ui {

using BarcodeRows = std::vector<Json>;

// One row per barcode of every product of `organizationId` that has barcodes,
// in the product's barcode order, all sorted by product name.
using stock::barcodeItemsFromProducts;

// The map an edited row is replaced by: exactly these four keys, null where unset.
Json editedBarcodeRow(const std::optional<QString>& barcode, const std::optional<QString>& productName,
                      std::optional<double> productPrice, const std::optional<QString>& productId);

// The price field's text as a number (a comma is the decimal point); none when empty or unreadable.
std::optional<double> barcodePriceFromText(const QString& text);

bool barcodeRowHidden(const Json& row);

// Whether the set may be sent: an organization, some rows, and every visible
// row with a barcode, a name and either a product or a price other than 0.
bool isBarcodeFormValid(bool organizationChosen, const BarcodeRows& rows);

// The refusal of the first barcode found on two visible rows (exact text),
// naming the second row's product; none when every barcode is unique.
std::optional<QString> duplicateBarcodeMessage(const BarcodeRows& rows);

}  // namespace zelmora::ui
