#pragma once
// Number forms of printed receipts.

#include <QString>

namespace zelmora::printing {

// "руб." for the rouble, otherwise the currency code itself ("KZT").
QString currencyWord(const QString& currencyCode);
// Two decimals, a point, no grouping: "300.00", "-30.00" (cents rounded half away from zero).
QString amountText(double units);
// amountText, a space and the currency word.
QString moneyText(double units, const QString& currencyWord);
// A whole value without decimals ("2"), any other in its plain decimal form ("0.5").
QString wholeNumberText(double value);
// Up to six decimals without trailing zeros ("0.######").
QString quantityPatternText(double value);

}  // namespace zelmora::printing
