#pragma once
// The texts of a stock document line's quantity and of a weight in grams, in
// the interface language of `context`'s screen.

#include "utils/json.h"

#include <QString>

class QLocale;
class QObject;

namespace zelmora::ui {

// `value` with the pattern "0.###" of `locale` (at most three decimals, no
// trailing zeros, no grouping, the locale's decimal separator), through ICU.
QString stockNumberText(const QLocale& locale, double value);

// "(250 гр.)".
QString stockDocumentGrams(const QObject* context, double grams);

// A line not counted in portions: the value under `field` as plain text (3,
// 2.5, 2.0; "—" without one), " " and the localized `unit`. A line in
// portions: the portions, " ", "порц." and, when `field` holds a number,
// " " and its grams: "3 порц. (1500 гр.)".
QString stockDocumentQuantity(const QObject* context, const Json& line, const QString& field = QStringLiteral("quantity"),
                              const QString& unit = QString());

}  // namespace zelmora::ui
