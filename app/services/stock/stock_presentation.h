#pragma once
// Rows the stock screens build from the catalog, without widgets.

#include "records/product.h"
#include "utils/json.h"

#include <QString>

#include <vector>

namespace zelmora::stock {

// The barcode binding page's rows {barcode, productName, productId}: one per
// barcode of every product of `organizationId` that has barcodes, in the
// product's barcode order, all sorted by product name in code-unit order.
std::vector<Json> barcodeItemsFromProducts(const sales::ProductList& products, const QString& organizationId);

}  // namespace zelmora::stock
