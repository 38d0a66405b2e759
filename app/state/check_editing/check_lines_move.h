#pragma once
// Moving chosen lines (whole or in part) of the current check to another open
// check or to a new check on another table, recorded as queued operations on
// both checks.
//
// A move is all or nothing: both checks' guards, the split of lines and
// discounts and the re-pricing of both results run first; then every
// operation of the move is written to the queue as one durable batch, and only
// then are both checks stored and the target made current. A failed write
// queues none of them and leaves both stored checks as they were (a new check
// opened for the move may remain, empty).

#include "records/number.h"
#include "records/sales_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora {
class AppStateModel;
class PendingOperation;
}  // namespace zelmora

namespace zelmora::check_editing {

// One chosen line: a copy of it with its `selectedQuantity`, and where it sits.
struct SelectedLineItem {
  std::shared_ptr<sales::Product> product;
  sales::Number servingNumber;
  sales::Number tablePersonNumber;
};

// Where the lines go: a new check on a table, or an open check.
struct LineMoveTarget {
  bool newCheck = true;
  std::optional<QString> tableId;
  std::optional<QString> checkTechnicalName;
};

// The checks and operations of a move, built on copies; nothing saved.
struct LineMovePlan {
  std::shared_ptr<sales::Check> source;
  std::shared_ptr<sales::Check> target;
  std::vector<PendingOperation> operations;
  // With deferred checks: the check each operation carries, its `check` still null.
  std::vector<std::shared_ptr<const sales::Check>> checksOfOperations;
};

// The selected lines of `current`, in the order of the copy's servings, each
// serving's guests and the check's lines.
std::vector<SelectedLineItem> getSelectedItems(const sales::Check* checkCopy, const sales::Check& current);

// Builds the whole move: the source's operations, the target's servings (and
// guests a kept serving lacks), its lines, then both checks' discounts.
// `source` is the check before the move; `prepared*` are prepareCheckTransfer's
// results; `target` the real target (its lines and discounts already the prepared ones).
// `deferChecks` leaves the whole checks out of the operations (kept as copies in
// the plan) so that their writing is spread over the queueing.
LineMovePlan buildLineMovePlan(AppStateModel& model, const std::vector<SelectedLineItem>& items,
                               const sales::Check& source, const sales::Check& preparedSource,
                               const std::vector<std::pair<QString, std::shared_ptr<sales::Product>>>& moved,
                               std::shared_ptr<sales::Check> target, const Json& transfers, bool guardTarget,
                               bool deferChecks = false);

// The source's part of a move: each chosen line removed (whole) or reduced (in part).
void removeMovedFromCurrentCheck(AppStateModel& model, const std::vector<SelectedLineItem>& items,
                                 sales::Check& source, const sales::Check& preparedSource, const Json& transfers,
                                 std::vector<PendingOperation>& operations);

// Carries out the move; answers the target, now the current check. Raises a
// CheckEditError / CheckStateError / store error with the text to show.
QCoro::Task<std::shared_ptr<sales::Check>> moveProducts(AppStateModel& model, std::vector<SelectedLineItem> items,
                                                        LineMoveTarget target);

// Writes the operations to the queue in one durable batch, in list order.
// With `stillValid`, the events are served between operations and the batch
// is refused (nothing written) once it answers false. An operation with a
// check in `checks` gets that check written as its `check` first.
QCoro::Task<void> queueOperationsDurably(AppStateModel& model, std::vector<PendingOperation> operations,
                                         std::function<bool()> stillValid = {},
                                         std::vector<std::shared_ptr<const sales::Check>> checks = {});

}  // namespace zelmora::check_editing
