#pragma once
// Line parts: one ordered line stored as several lines of the check that share
// a base `uniqueIdInCheck` (":discount:", ":fiscal:" and ":part:" suffixes),
// split by partial discount choices or by fiscal cents, and merged back.

#include <QString>

#include <memory>
#include <vector>

namespace zelmora::sales {
class Check;
class Product;
}  // namespace zelmora::sales

namespace zelmora::pricing {

class PricingEngine;
struct FiscalLine;

bool _hasPartialSelections(const sales::Product& line);
void _expandPartialSelections(sales::Check& check);
std::vector<std::shared_ptr<sales::Product>> splitProductForStackedDiscounts(const sales::Product& line);
void _validateStackedSplit(const sales::Product& line);
void _coalesceFiscalParts(sales::Check& check);
// Whether two parts write the same form apart from what absorbing one into the
// other changes (id, quantity, discounted price, codes, discount spread).
bool _sameFiscalPartForm(const sales::Product& a, const sales::Product& b);
// Whether a group of the line holds two options of one kind, as a freeze
// leaves them when it spreads an option's units over two prices.
bool hasOptionsSplitByCents(const sales::Product& line);

// Whether freezing `positions`, built from the check's lines as they are,
// into lines the freeze may reshape would leave every line one part holding
// what it holds now. `listedOnce`: the check is known to list none of its
// records twice.
bool freezeLeavesEveryLineAsItIs(const PricingEngine& engine, const sales::Check& check,
                                 const std::vector<FiscalLine>& positions, bool listedOnce = false);

// The decimal text of a unit index: whole as an integer, else with its decimals.
QString unitIndexText(double index);

}  // namespace zelmora::pricing
