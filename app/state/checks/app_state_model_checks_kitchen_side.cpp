// The kitchen side of the check store: quick kitchen snapshots and the
// kitchen timing records.

#include "records/check.h"
#include "records/product.h"
#include "state/app_state_model.h"
#include "utils/clock.h"

namespace zelmora {

// Keeps copies of a check's lines by technical name until they are removed, and rebuilds kitchen
// timing records at the current time.
const checks::LineCopies* AppStateChecks::getQuickKitchenSnapshot(const QString& checkTechnicalName) const {
  const auto it = _quickKitchenSnapshots.find(checkTechnicalName);
  // The pointer leads into the map and is valid until that entry is erased.
  return it == _quickKitchenSnapshots.end() ? nullptr : &it->second;
}

void AppStateChecks::saveQuickKitchenSnapshot(const sales::Check& check) {
  // The first snapshot stays; saving again does not refresh it.
  if (_quickKitchenSnapshots.count(check.checkTechnicalName)) return;
  checks::LineCopies copies;
  // Lines are copied so that later edits do not reach the snapshot.
  for (const auto& line : check.productsOrdered)
    if (line) copies.push_back(line->makeCopy());
  _quickKitchenSnapshots.emplace(check.checkTechnicalName, std::move(copies));
}

void AppStateChecks::removeQuickKitchenSnapshot(const QString& checkTechnicalName) {
  _quickKitchenSnapshots.erase(checkTechnicalName);
}

sales::ProductDateTimesList AppStateChecks::updateProductsSentToKitchenDatetimes(const sales::Check& check) const {
  return checks::rebuildKitchenTimingRecords(check, appClock().now());
}

}  // namespace zelmora
