#pragma once
// The price texts of a reservation's preorder, shared by the card's preorder
// block, the editor's price fields and the editor's read-only prices. Amounts
// are written in Russian conventions whatever the interface language (a
// no-break space between digit groups, a decimal comma), rounded half away
// from zero; the currency sign is the caller's (l10n::currencySymbol).

#include <QString>

#include <optional>

namespace zelmora::sales {
class Number;
}

namespace zelmora::ui::reservation_price {

// `value` with an ICU decimal pattern ("#,##0.00", "#,##0.00######") in ru_RU.
QString russianNumber(double value, const char16_t* pattern);

// "1 500,00 ₽".
QString moneyText(double amount, const QString& currencySign);
// "0,125 ₽", "12,00 ₽"; with `perGram` ("/г") appended for a line sold by weight.
QString unitPriceText(double price, const QString& currencySign, const QString& perGram = QString());
// Digits for a whole number; else two decimals without trailing zeros, with a point: 1.5, 0.33, 3.
QString quantityText(double quantity);
// The price line of a preorder row: the unit price text, and when the
// quantity is not 1, " ×", the quantity text, " = " and the money text of the
// line: "150,00 ₽ ×2 = 300,00 ₽".
QString preorderPriceText(double price, double quantity, const QString& currencySign,
                          const QString& perGram = QString());

// The editor's read-only price is the preorder price text; beside its price
// field stands the total: "× 2 = 300,00 ₽".
QString editorTotalText(double price, double quantity, const QString& currencySign);
// What the editor's price field takes: 0 for an empty text; digits with at
// most one point or comma ("12,5", "3.", ".5"), spaces around ignored; none
// when it is not a price from 0 to 1 000 000 000.
std::optional<double> editorPriceValue(const QString& text);

// The price field's own texts: the price as held (150, 12.5, 150.0).
QString fieldPriceText(const sales::Number& price);
// The multiplier beside the field: digits for a whole one, else its plain
// decimal text with a comma ("2", "1,5").
QString fieldQuantityText(double quantity);
// The total beside the field: "×1,5 = 225,00 ₽".
QString fieldTotalText(double price, double quantity, const QString& currencySign);
// What the field accepts while typing: "^[0-9]+([.,]?[0-9]*)?$" or empty.
bool fieldAcceptsText(const QString& text);
// The value of an accepted text: 0 for an empty one, a comma read as a
// point; none when it is not a price from 0 to 1 000 000 000.
std::optional<double> fieldPriceValue(const QString& text);

}  // namespace zelmora::ui::reservation_price
