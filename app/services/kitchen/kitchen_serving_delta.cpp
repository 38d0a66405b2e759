/*
 * Works out what the kitchen must add and what it must cancel between two states of a check's
 * lines. Both check-level functions take the current lines from the check and pass them with the
 * snapshot to buildKitchenDelta. It indexes each side by line id, walks the snapshot for lines
 * gone or changed, then the current lines for new ones. The results hold copies with their own
 * quantity.
 */
#include "services/kitchen/kitchen_serving_delta.h"

#include "records/check.h"
#include "records/number.h"

#include <nlohmann/json.hpp>

#include <map>
#include <utility>
#include <vector>

namespace zelmora::kitchen {

namespace {

using sales::Number;
using sales::Product;
using ProductPtr = std::shared_ptr<Product>;

// Lines by `uniqueIdInCheck` in order of first appearance; a repeated id
// keeps its place and takes the later line.
class KitchenLinesById {
 public:
  explicit KitchenLinesById(const sales::ProductList& lines) {
    for (const ProductPtr& line : lines) {
      // Null lines and lines without an id are dropped here, so they reach neither list of the
      // delta.
      if (!line || !line->uniqueIdInCheck) continue;
      const QString& id = *line->uniqueIdInCheck;
      const auto [it, added] = _index.emplace(id, _rows.size());
      if (added)
        _rows.emplace_back(id, line);
      else
        _rows[it->second].second = line;
    }
  }

  const std::vector<std::pair<QString, ProductPtr>>& rows() const { return _rows; }
  ProductPtr find(const QString& id) const {
    const auto it = _index.find(id);
    return it == _index.end() ? nullptr : _rows[it->second].second;
  }

 private:
  std::vector<std::pair<QString, ProductPtr>> _rows;
  std::map<QString, std::size_t> _index;
};

ProductPtr kitchenDeltaCopy(const Product& line, const Number& quantity) {
  ProductPtr copy = line.makeCopy();
  copy->setQuantity(quantity);
  // A copy of a line already sent would otherwise carry the sent mark into the delta.
  copy->sentToKitchen = false;
  return copy;
}

// The fallback is for whole lines that are added or cancelled; the unchanged-line comparison reads
// quantityValue() instead.
Number kitchenDeltaQuantityOr(const Product& line, int fallback) { return line.quantity ? *line.quantity : Number(fallback); }

}  // namespace

QString kitchenComparisonText(const Product& line) {
  Json json = line.toJson();
  // Quantity is left out because buildKitchenDelta compares it as a number, so moving a line to
  // another seat alone changes nothing.
  for (const char* key : {"quantity", "selected", "selectedQuantity", "sentToKitchen", "servingNumber", "tablePersonNumber"})
    json.erase(key);
  return QString::fromStdString(json.dump());
}

KitchenServingDelta buildKitchenDelta(const sales::ProductList& before, const sales::ProductList& after) {
  KitchenServingDelta delta;
  const KitchenLinesById was(before);
  const KitchenLinesById now(after);
  for (const auto& [id, b] : was.rows()) {
    const ProductPtr a = now.find(id);
    if (!a) {
      delta.toCancel.push_back(kitchenDeltaCopy(*b, kitchenDeltaQuantityOr(*b, 1)));
      continue;
    }
    if (kitchenComparisonText(*a) == kitchenComparisonText(*b)) {
      // Only the difference goes out: 2 before and 5 now adds 3, 5 before and 2 now cancels 3,
      // equal quantities give nothing.
      const double d = a->quantityValue() - b->quantityValue();
      if (d > 0)
        delta.toAdd.push_back(kitchenDeltaCopy(*a, Number(d)));
      else if (d < 0)
        delta.toCancel.push_back(kitchenDeltaCopy(*b, Number(-d)));
      continue;
    }
    // Changed content replaces the line whole: 2 before and 3 now cancels 2 and adds 3, rather
    // than adding 1.
    delta.toCancel.push_back(kitchenDeltaCopy(*b, kitchenDeltaQuantityOr(*b, 1)));
    delta.toAdd.push_back(kitchenDeltaCopy(*a, kitchenDeltaQuantityOr(*a, 1)));
  }
  for (const auto& [id, a] : now.rows())
    if (!was.find(id)) delta.toAdd.push_back(kitchenDeltaCopy(*a, kitchenDeltaQuantityOr(*a, 1)));
  return delta;
}

KitchenServingDelta buildQuickKitchenDelta(const sales::Check* check, const sales::ProductList* snapshot) {
  // Without a snapshot there is nothing to compare with; the delta stays empty instead of listing
  // the whole check as added.
  if (!check || !snapshot) return {};
  return buildKitchenDelta(*snapshot, check->productsOrdered);
}

KitchenServingDelta buildKitchenServingDelta(const sales::Check* check, const Number& servingNumber,
                                             const sales::ProductList* snapshot) {
  if (!check || !snapshot) return {};
  sales::ProductList current;
  // A snapshot line since moved to another serving is not collected here, so this serving's delta
  // cancels it.
  for (const ProductPtr& line : check->productsOrdered)
    if (line && line->servingNumber && *line->servingNumber == servingNumber) current.push_back(line);
  return buildKitchenDelta(*snapshot, current);
}

}  // namespace zelmora::kitchen
