#pragma once
// What a closed check may still give back: the fiscal amount of a line, the
// money and units left on it, the lines chosen for a return with their
// marking codes, the split of a return over the tenders the group was paid
// with, and the return groups, one per fiscal group. Pure functions over the
// records; amounts are currency units computed from whole cents.

#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/product.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace zelmora::fiscal_return {

using sales::Check;
using sales::FiscalGroup;
using sales::Product;
using sales::TenderMap;
using FiscalGroupPtr = std::shared_ptr<FiscalGroup>;
using ProductPtr = std::shared_ptr<Product>;

// The gift-certificate return split (tenders, paid cents, gift cents, cents
// returned before, cents of this return) → tender → amount. It raises
// GiftSplitError when the tenders do not cover the paid amount.
using GiftReturnSplit = std::function<TenderMap(const TenderMap& tenders, qint64 paidCents, qint64 giftCents,
                                                qint64 returnedCents, qint64 returnCents)>;

class GiftSplitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The payment area's gift-certificate return split.
GiftReturnSplit defaultGiftReturnSplit();

// Fiscal amount of a line for `quantity` (its selectedQuantity when none).
double getProductFiscalAmount(const Product& line, std::optional<double> quantity = std::nullopt);
double getProductUnitAmount(const Product& line);
double getProductReturnAvailableAmount(const Product& line);
double getProductAvailableQuantityForReturn(const Product& line);

FiscalGroupPtr getFiscalGroupForProduct(const Check& check, const Product& line);
// The check's groups in the order of their numbers (equal numbers as stored).
std::vector<FiscalGroupPtr> fiscalGroupsByNumber(const Check& check);
// The check's groups (by number) that still have a line with something to return.
std::vector<FiscalGroupPtr> getFiscalGroupsWithProducts(const Check& check);
// Copies of the selected lines of `selection` in `group`, ready for the receipt.
std::vector<ProductPtr> getSelectedProductsForFiscalGroup(const Check& selection, const FiscalGroup& group);
// All of the group's lines at their full quantities.
double getFiscalGroupProductsTotal(const Check& check, const FiscalGroup& group);

// `amount` spread over the tenders above 0 in proportion to `paid`, each
// share to the cent and the rounding rest on the last of them; empty when
// none is above 0.
TenderMap proportionalTenderSplit(const TenderMap& tenders, double amount, double paid);

// The tender split of a return of `amount` from `group`. Raises GiftSplitError
// for a gift-certificate group whose tenders do not cover what was paid.
TenderMap buildReturnPaymentMethods(const Check& check, const FiscalGroup& group, double amount,
                                    const GiftReturnSplit& giftSplit);

struct FiscalReturnGroup {
  FiscalGroupPtr fiscalGroup;  // the check's own object
  std::vector<ProductPtr> returnedProducts;
  TenderMap paymentMethods;
  double returnAmount = 0;
};

// One group per fiscal group with selected lines, in group order.
std::vector<FiscalReturnGroup> buildFiscalReturnGroups(const Check& check, const Check& selection,
                                                       const GiftReturnSplit& giftSplit);
double getSelectedReturnTotal(const Check& selection);

// ---- The selection on the sheet's copy ----
// The lines shown on the sheet, sorted by serving, guest and name.
std::vector<ProductPtr> linesOfferedForReturn(const Check& selection);
void toggleLineSelection(Product& line);
bool canIncreaseQuantity(const Product& line);
bool canDecreaseQuantity(const Product& line);
void increaseQuantity(Product& line);
void decreaseQuantity(Product& line);
// Reads a typed quantity ("," as "."), limits it to what is available and
// stores it; answers true when the limit changed the number.
bool applyTypedQuantity(Product& line, const QString& text);
// Leaving the field: a selected line at 0 is deselected.
void finishQuantityEntry(Product& line);
// The quantity as the field shows it: six decimals, trailing zeros cut.
QString quantityFieldText(double quantity);
// The field's input pattern for the line.
QString quantityInputPattern(const Product& line);

}  // namespace zelmora::fiscal_return
