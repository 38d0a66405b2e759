#pragma once
// Moving chosen quantities of lines from one check to another (or to a check
// yet to be created): computed on copies, nothing is saved. Fixed-amount check
// reductions are shared between the two checks by exact cent allocation.

#include "records/sales_fwd.h"
#include "utils/json.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace zelmora::pricing {
class PricingEngine;
}

namespace zelmora::check_editing {

// Source line id → quantity to move, in the order chosen.
using TransferSelection = std::vector<std::pair<QString, double>>;

struct CheckTransfer {
  // Source line id → the moved line (new `uniqueIdInCheck`), in source line order.
  std::vector<std::pair<QString, std::shared_ptr<sales::Product>>> moved;
  std::shared_ptr<sales::Check> source;  // changed copy: the lines that stay
  std::shared_ptr<sales::Check> target;  // changed copy: its lines, then the moved ones
};

// The rules of a check discount that must agree between two checks.
Json discountRules(const sales::Discount& discount);

// The line's units [from, to) as a new line record.
std::shared_ptr<sales::Product> sliceLine(const sales::Product& line, double from, double to);

// `canEditCheckPrices` is the check store's price guard.
CheckTransfer prepareCheckTransfer(const pricing::PricingEngine& engine,
                                   const std::function<bool(const sales::Check&)>& canEditCheckPrices,
                                   const sales::Check& source, const sales::Check& target,
                                   const TransferSelection& selection, bool toNewCheck);

// Source line id → transfer record, all sharing one new "transferId".
Json generateCheckTransferData(const sales::Check& source, const sales::Check& target,
                               const std::vector<std::pair<QString, std::shared_ptr<sales::Product>>>& moved);

}  // namespace zelmora::check_editing
