#pragma once
// One guarded, recorded change of a check line, the road every caller takes
// (the quick-order menu, the hardware scans, the camera scan sheet):
//
//   try {
//     CheckLineChange done = co_await state.changeLineInCheck(check, line, lineIdOrNone, diff);
//   } catch (const pricing::PricingError& refused) {   // nothing queued, the check untouched
//     DialogManager::showErrorDialog(refused.userText());
//   }
//
// The check's own guards run first; the line goes into a copy of the check
// (replacing the line with that id, else merging into an identical line, else
// appended); ADD_PRODUCT_TO_CHECK carries that copy and the line as stored; the
// copy then becomes the stored current check.

#include "records/sales_fwd.h"

#include <memory>

namespace zelmora {

struct CheckLineChange {
  // The check as stored after the change (a new record; the one given is unchanged).
  std::shared_ptr<sales::Check> check;
  // The line that holds the quantity now: the merged-into line on a merge.
  std::shared_ptr<sales::Product> line;
};

}  // namespace zelmora
