#pragma once
// Small readings of a check and a device that the bill, the kitchen send and
// the register tickets share.

#include "records/check.h"
#include "records/number.h"
#include "records/product.h"
#include "records/serving.h"
#include "utils/json.h"

#include <QString>

#include <optional>

namespace zelmora::kitchen {

inline constexpr const char* labelPrinterType = "STICKER_PRINTER";
inline constexpr const char* receiptPrinterType = "POS_PRINTER";

// Serving and guest numbers compare by value ("2" and 2.0 are the same guest).
inline bool sameKitchenNumber(const std::optional<sales::Number>& a, const sales::Number& b) {
  return a && a->toDouble() == b.toDouble();
}

// A whole number as plain digits ("12", not "12.0").
QString kitchenDecimalText(const sales::Number& n);

// The lines as one JSON text, the form the register's "productsOrdered" takes.
Json kitchenLinesText(const sales::ProductList& lines);

// Every line of the serving's guests, guest by guest in the serving's order:
// visit(line, guestNumber).
template <class Visit>
void forEachServingGuestLine(const sales::Check& check, const sales::Serving& serving, Visit&& visit) {
  if (!serving.tablePersonsNumbers) return;
  for (const sales::Number& person : *serving.tablePersonsNumbers) {
    for (const auto& line : check.productsOrdered) {
      if (line && sameKitchenNumber(line->servingNumber, serving.servingNumber) &&
          sameKitchenNumber(line->tablePersonNumber, person))
        visit(line, person);
    }
  }
}

}  // namespace zelmora::kitchen
