#pragma once
// Check lines: when two lines are the same dish, putting a line into a check
// (replace, merge or append), the diff of a line change that goes with its
// operation, the kitchen's modifier signature, and the preparation of a new
// line. Pure logic over the records and the pricing engine.

#include "records/number.h"
#include "records/sales_fwd.h"
#include "utils/json.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::pricing {
class PricingEngine;
}

namespace zelmora::check_editing {

using LinePtr = std::shared_ptr<sales::Product>;

// "modifier:option:quantity" of every chosen option, in ascending text order.
QStringList optionList(const sales::Product& line);

// An option quantity as the signature writes it: "2", "1.5"; none is "0".
QString signatureQuantityText(const std::optional<sales::Number>& quantity);
// "m:0" without modifiers, else "m1[a=0,b=2];m2[x=1]" sorted by id and name.
QString buildModifierSignature(const std::vector<std::shared_ptr<sales::Modifier>>& modifiers);

bool checkIfModifiersAndDiscountsAreSame(const sales::Product& a, const sales::Product& b);

// Replaces the line with `uniqueIdInCheck`, else merges into the first
// identical line, else appends; a quantity of none or 0 becomes 1. Answers
// the line that now holds the quantity (the merged-into line on a merge).
LinePtr putLineIntoCheck(sales::Check& check, const LinePtr& line, const std::optional<QString>& uniqueIdInCheck);

// The "diff" of a line change against the check before it. The selections
// stand in for a line without serving or guest.
Json generateProductDiff(const sales::Check& checkBefore, const sales::Product& line,
                         const std::optional<QString>& uniqueIdInCheck,
                         const std::optional<sales::Number>& selectedServing,
                         const std::optional<sales::Number>& selectedTablePerson);

// Serving, guest, fiscal group and single-discount prices of a new line.
void refreshProductDataAndPrices(const pricing::PricingEngine& engine, const sales::Check& check, const LinePtr& line,
                                 const std::optional<sales::Number>& selectedServing,
                                 const std::optional<sales::Number>& selectedTablePerson);

// The first automated, available line discount assigned to the line, unless it
// already has one with a quantity.
void applyAutomatedDiscounts(const pricing::PricingEngine& engine,
                             const std::vector<std::shared_ptr<sales::Discount>>& cachedDiscounts,
                             sales::Product& line);

}  // namespace zelmora::check_editing
