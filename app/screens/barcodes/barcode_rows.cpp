/*
 * Turns edited barcode data into JSON rows and checks a whole set of them before it is sent. The
 * functions keep no state, and both set checks pass over rows marked hidden, so a removed row can
 * neither block the set nor count as a repeat.
 */
#include "screens/barcodes/barcode_rows.h"

#include "utils/json.h"

#include <nlohmann/json.hpp>

#include <QHash>

#include <algorithm>

namespace zelmora::ui {

Json editedBarcodeRow(const std::optional<QString>& barcode, const std::optional<QString>& productName,
                      std::optional<double> productPrice, const std::optional<QString>& productId) {
  Json row = Json::object();
  row["barcode"] = barcode ? Json(barcode->toStdString()) : Json();
  row["productName"] = productName ? Json(productName->toStdString()) : Json();
  row["productPrice"] = productPrice ? Json(*productPrice) : Json();
  row["productId"] = productId ? Json(productId->toStdString()) : Json();
  return row;
}

std::optional<double> barcodePriceFromText(const QString& text) {
  QString normalized = text.trimmed();
  normalized.replace(u',', u'.');
  if (normalized.isEmpty()) return std::nullopt;
  bool ok = false;
  // "12,5" arrives here as "12.5" and gives 12.5; "1,234.5" has become "1.234.5", which does not
  // parse, so the result is none.
  const double value = normalized.toDouble(&ok);
  if (!ok) return std::nullopt;
  return value;
}

bool barcodeRowHidden(const Json& row) { return json::lenientFlag(row, "hidden").value_or(false); }

bool isBarcodeFormValid(bool organizationChosen, const BarcodeRows& rows) {
  // Hidden rows count here, so a set whose rows are all hidden is valid once an organization is
  // chosen.
  if (!organizationChosen || rows.empty()) return false;
  for (const Json& row : rows) {
    if (barcodeRowHidden(row)) continue;
    const auto barcode = json::lenientText(row, "barcode");
    const auto name = json::lenientText(row, "productName");
    if (!barcode || barcode->isEmpty() || !name || name->isEmpty()) return false;
    const auto id = json::lenientText(row, "productId");
    // A bound row needs no price; an unbound one is refused when its price is null or 0.
    if (id) continue;
    const auto price = row.find("productPrice");
    if (price == row.end() || !price->is_number() || price->get<double>() == 0) return false;
  }
  return true;
}

std::optional<QString> duplicateBarcodeMessage(const BarcodeRows& rows) {
  QHash<QString, bool> seen;
  for (const Json& row : rows) {
    if (barcodeRowHidden(row)) continue;
    const auto barcode = json::lenientText(row, "barcode");
    if (!barcode) continue;
    // The comparison is on exact text: "0123" and "123" are two different barcodes.
    if (seen.contains(*barcode)) {
      const QString name = json::lenientText(row, "productName").value_or(QString());
      return QStringLiteral("Набор штрих кодов содержит дубликат: ") + *barcode + QStringLiteral(" - ") + name +
             QStringLiteral(". Штрих коды должны быть уникальными.");
    }
    seen.insert(*barcode, true);
  }
  return std::nullopt;
}

}  // namespace zelmora::ui
