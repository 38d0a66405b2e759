// The kitchen list's filters that the bottom bar of list pages changes.

#include "state/app_state_model.h"
#include "state/checks/app_state_model_checks.h"
#include "services/store/store.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <qcoro/qcorotask.h>

namespace zelmora {

namespace {
// Saves the kitchen list's open-only flag and, when a filter changes, empties the loaded pages and
// fetches them again. The reload is started without waiting, so its failure is logged here.
QCoro::Task<void> reloadKitchenListLoggingFailure(AppStateChecks& checks) {
  try {
    co_await static_cast<AppStateModel&>(checks).loadKitchenChecksPage();
  } catch (...) {
    debugLog(u"Could not reload the kitchen list: " + errorText(std::current_exception()));
  }
}
}  // namespace

void AppStateChecks::_resetKitchenForFilters() {
  // Must be read before the reset, which clears both flags. A list nobody has opened is not
  // loaded.
  const bool wasShown = _recentChecksLoaded || _recentChecksLoading;
  resetKitchenPagination();
  if (!wasShown) return;
  // The printing side's own reload is preferred when it is set.
  if (_kitchenPrinting.reloadKitchenFirstPage) {
    _kitchenPrinting.reloadKitchenFirstPage();
  } else {
    reloadKitchenListLoggingFailure(*this);
  }
}

QCoro::Task<void> AppStateChecks::saveShowOnlyOpenKitchenChecksToStorage(bool value) {
  store::Store* st = store::Store::instance();
  store::Box* box = st ? st->box(QString::fromLatin1(store::boxes::cloudInformationBox)) : nullptr;
  if (!box || !box->isOpen()) throw std::runtime_error("cloudInformationBox is not open");
  // Stored before memory changes, so a failed write leaves the flag and the list as they were.
  co_await box->safePut(QStringLiteral("showOnlyOpenChecks"), store::Value(value));
  // A flag never read from the store counts as off.
  const bool changed = self().showOnlyOpenKitchenChecks.value_or(false) != value;
  self().showOnlyOpenKitchenChecks = value;
  if (changed) _resetKitchenForFilters();
}

}  // namespace zelmora
