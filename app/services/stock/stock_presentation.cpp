/*
 * Flattens products into JSON rows, one per barcode, and orders them by name for the binding page.
 */
#include "services/stock/stock_presentation.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zelmora::stock {

std::vector<Json> barcodeItemsFromProducts(const sales::ProductList& products, const QString& organizationId) {
  std::vector<Json> rows;
  for (const auto& product : products) {
    // Null entries are skipped first, since the later conditions dereference the product.
    if (!product || product->barcodes.isEmpty() || !product->organizations.contains(organizationId)) continue;
    for (const QString& barcode : product->barcodes) {
      Json row = Json::object();
      row["barcode"] = barcode.toStdString();
      row["productName"] = product->name.toStdString();
      // A product without a real id still gets its rows, with null as the id.
      row["productId"] = product->realId ? Json(product->realId->toStdString()) : Json();
      rows.push_back(std::move(row));
    }
  }
  // QString's < compares UTF-16 code units; stable keeps the barcode order of one product.
  std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
    // Capitals sort before small letters in this order: "Zebra" comes before "apple".
    return QString::fromStdString(a["productName"].get<std::string>()) <
           QString::fromStdString(b["productName"].get<std::string>());
  });
  return rows;
}

}  // namespace zelmora::stock
