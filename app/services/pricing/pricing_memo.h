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

}  // namespace zelmora::pricing::detail
