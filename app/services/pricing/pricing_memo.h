#pragma once
// What the engine works out once and reads many times: the loaded categories
// by id, the facts one stacked calculation shares between its lines, and the
// remembered whole-check quotes of a QuoteScope. Internal to the pricing engine.

#include "services/pricing/pricing_engine.h"

#include "records/check.h"

#include <QHash>
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::sales {
class ProductCategory;
}

namespace zelmora::pricing::detail {

// The last loaded category of each id, with its parent found the same way,
// so that walking up a chain looks up only the line's own category ids.
struct CategoryIndex {
  struct Node {
    const sales::ProductCategory* category = nullptr;
    const Node* parent = nullptr;  // the category named by parentCategoryId, if loaded
  };
  std::vector<Node> nodes;
  QHash<QString, const Node*> byId;
  const Node* find(const QString& id) const { return byId.value(id, nullptr); }
};

// One stacked calculation over one check: facts that do not change while its
// prices are worked out. Each is filled when first needed, so a refusal is
// raised where it would be without the pass.
struct StackedPass {
  std::optional<bool> open;             // no closing time and no committed group
  bool checkListValid = false;          // the check's own selections passed validation
  std::optional<double> originalTotal;  // _originalCheckTotal of the check
  std::optional<double> originalTotalWithoutGifts;
  bool allGifts = false;

  // The bare check the component prices are asked of, and its guard answers.
  std::optional<sales::Check> componentCheck;
  bool componentFrozen = false;
  bool componentCommitted = false;

  // The check's line last priced and its winning single-discount source on that check.
  const sales::Product* sourceLine = nullptr;
  DiscountSource source = DiscountSource::none;
  // The copy of a line without its automatic discount when that one is also selected.
  const sales::Product* strippedOf = nullptr;
  std::shared_ptr<sales::Product> stripped;
};

// The quotes of one check as one calculation gives them, by line place:
// the line's cents over all its parts, and each option's by group and index.
struct CheckQuotes {
  std::vector<const sales::Product*> lines;  // the check's lines when computed
  const void* checkDiscounts = nullptr;      // the check's selection list when computed
  bool usable = false;                       // no line holds options of one kind twice
  std::exception_ptr failure;
  std::vector<qint64> lineCents;
  std::vector<std::vector<std::vector<qint64>>> optionCents;
};

struct QuoteMemo {
  std::vector<std::pair<const sales::Check*, CheckQuotes>> checks;
};

// The last check whose stacked reckoning (a refresh, or the calculation of a
// fiscal preparation) wrote back what it already held: its records, what else
// of the check the reckoning read, and the reckoning's own records, kept aside
// with their own copies of the catalog's price maps, marking codes and offered
// discounts. A check that holds records equal to those, none of them twice,
// with the same facts and the same guard answers, would be reckoned into the
// same values again: the check itself or any copy of it, such as the one the
// payment screen prepares of a check it has priced.
struct RefreshMemo {
  std::vector<const void*> records;  // as listRecords listed them, none twice
  bool hasSelections = false;
  sales::ProductList written;
  sales::DiscountList writtenSelections;
  QString checkHumanName, checkTechnicalName, cloudPrefix;
  std::optional<sales::Number> appliedPersonalDiscount;
  std::optional<QString> selectedPromocodeId;
  bool closed = false;
  bool groupCommitted = false;
  bool bareCheckCommitted = false;
};

// Equal to the bit: 10 and 10.0, or 0.0 and -0.0, are different numbers here.
bool exactNumber(const std::optional<sales::Number>& a, const std::optional<sales::Number>& b);
// Field by field, numbers to the bit; the records a line shares with the
// catalog by their identity, except those a RefreshMemo keeps copies of.
bool exactDiscount(const sales::Discount* a, const sales::Discount* b);
bool exactLine(const sales::Product& a, const sales::Product& b);
// Gives a line of a RefreshMemo its own copies of what it shares and pricing reads.
void ownEverythingItReads(sales::Product& line);
// The check's selections, lines and their selections, groups and options, in
// order; false when one of them is null.
bool listRecords(const sales::Check& check, std::vector<const void*>& records);
bool holdsNoRecordTwice(const std::vector<const void*>& records);
// Whether a reckoning wrote the lines and selections the check held before it.
bool writesWhatItHeld(const sales::ProductList& written, const std::optional<sales::DiscountList>& writtenSelections,
                      const sales::ProductList& held, const std::optional<sales::DiscountList>& heldSelections);

}  // namespace zelmora::pricing::detail
