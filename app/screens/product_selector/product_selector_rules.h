#pragma once
// The product selector's decisions, apart from its widgets: modifier-group
// validity and order, option limits, the discount rows, quantity steps and
// typed quantities, portions, and when a line may be confirmed or deleted.

#include "records/number.h"
#include "records/sales_fwd.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::ui::selector {

using DiscountPtr = std::shared_ptr<sales::Discount>;
using ModifierPtr = std::shared_ptr<sales::Modifier>;

// ---- Modifier groups ------------------------------------------------------------
// Distinct chosen options within the group's bounds; a group without either
// bound is never valid.
bool isNumberOfGroupModifiersCorrect(const sales::Modifier& group);
bool areModifiersCorrect(const sales::Product& line);
// Required groups first, then `order` (absent: 0), then the name by character code.
void sortModifierGroups(std::vector<ModifierPtr>& groups);
bool isRequiredGroup(const sales::Modifier& group);
bool groupHasChoice(const sales::Modifier& group);
bool canLowerOption(const sales::ModifierOption& option, bool markingOnly);
bool canRaiseOption(const sales::ModifierOption& option, bool markingOnly);
// Plus: a single-choice group first clears every option.
void raiseOption(sales::Modifier& group, sales::ModifierOption& option);
void lowerOption(sales::ModifierOption& option);

// Rebuilds the line's groups from the catalog groups its `modifiersAvailable`
// names, keeping the choices (by option name) and the expanded flags.
// Current check: only options on sale in `organizationId` stay. Given check:
// all stay, priced for `organizationId`.
struct ModifierPreparation {
  std::function<ModifierPtr(const QString& realId)> lookup;
  bool givenCheck = false;
  QString organizationId;
};
void prepareProductModifiers(sales::Product& line, const ModifierPreparation& how);
// The added price an option row shows.
double shownOptionPrice(const sales::ModifierOption& option, bool givenCheck, const QString& terminalOrganizationId);

// ---- Discounts --------------------------------------------------------------------
// The amount part of a discount row: "-10%", "+50₽", "150₽".
QString discountAmountText(const sales::Discount& discount, const QString& currencySymbol);
// Stacked mode drops the check-level kinds.
std::vector<DiscountPtr> offeredDiscounts(const std::vector<DiscountPtr>& available, bool stacked);
// The line's entry for `discount` (single: appliedDiscount; stacked: the first
// entry of appliedDiscounts with its id), or null.
DiscountPtr appliedEntryOf(const sales::Product& line, const sales::Discount& discount, bool stacked);
bool isDiscountApplied(const sales::Product& line, const sales::Discount& discount, bool stacked);
// Single mode plus and minus.
void applySingleDiscount(sales::Product& line, const sales::Discount& discount);
void removeSingleDiscount(sales::Product& line);
// Every stacked entry with a quantity above 0 takes the line quantity.
void raiseStackedQuantities(sales::Product& line);

// ---- Quantity ----------------------------------------------------------------------
inline constexpr const char* quantityPattern = "^[0-9]+([.,]?[0-9]*)?$";
// Parts: "," read as "."; otherwise a whole number only; none when it does not read.
std::optional<double> quantityFromText(const QString& text, bool sellByParts);
// The step written with 6 decimals and read back (0.125 + 1 = 1.125).
double steppedQuantity(std::optional<double> quantity, int delta);
QString quantityText(const std::optional<sales::Number>& quantity);
bool isWholeNumber(double value);

// ---- Portions ------------------------------------------------------------------------
struct Portion {
  double value;
  const char* label;
};
inline constexpr std::array<Portion, 3> productPortions{{{0.5, "1/2"}, {0.25, "1/4"}, {0.125, "1/8"}}};
bool isCustomPortion(double quantity);
// A second tap on the selected portion returns to a whole unit.
double portionTapResult(double quantity, double portion);

// ---- Confirm and delete ------------------------------------------------------------
struct AddFacts {
  bool markingOnly = false;
  bool hasCurrentCheck = false;
  bool canUpdateProductMarking = false;
  bool hasCompleteMarkingCodes = false;  // the line with the scanned codes
  bool isCheckingCode = false;
  bool isSaving = false;
  std::optional<double> quantity;
  bool giftCertificate = false;
  bool purchaseValid = false;  // present and valid
  bool sellByWeight = false;
  bool sellByParts = false;
  bool currentCheckContext = true;
  bool tapSaleEnabled = false;
  bool needCheckMark = false;
  bool checkMarkByGtin = false;
  bool ignoreMarkCheckError = false;
  std::optional<double> wholeQuantityText;  // the quantity field read as a whole number
  int scannedCodeCount = 0;
  bool hasKegCode = false;
  bool isTableCheck = false;
  bool modifiersCorrect = true;
  bool checkAllowsChanges = false;
  bool canAddToCheck = false;
  bool servingSelected = false;
  bool guestSelected = false;
  bool canAddToServing = false;
};
bool canAddProductsToCheck(const AddFacts& facts);

struct RemoveFacts {
  bool markingOnly = false;
  bool inCheck = false;  // the line has a uniqueIdInCheck
  bool checkAllowsChanges = false;
  bool isTableCheck = false;
  bool canRemoveFromServing = false;
  bool canRemoveFromCheck = false;
};
bool canRemoveProductsFromCheck(const RemoveFacts& facts);

}  // namespace zelmora::ui::selector
