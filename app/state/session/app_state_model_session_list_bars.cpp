// What the list-page bars read of areas that are not built yet (online
// orders) and the device's leftovers units.

#include "records/measurement_item.h"
#include "state/app_state_model.h"
#include "state/session/app_state_model_session.h"
#include "services/session/session_store.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora {

namespace {
// Supplies the list pages with the right to use taps, the order count hook and the measurement
// units for leftovers. The unit lists are worked out from the app state on each call, while the
// two chosen unit ids live in the session store and are copied to public members by the load
// methods. These two keys are passed to the store as they stand, without session::key, so reads
// and writes must both keep doing so.
const QString kLeftoversGrammKey = QStringLiteral("leftoversMeasurementItemId");
const QString kLeftoversMlKey = QStringLiteral("leftoversMeasurementItemIdForMl");
}  // namespace

bool AppStateSession::staffCanUseTaps() const {
  // The courier test must stay first: a courier is refused even when the egais or cafeSettings
  // right is present. For others either of those two rights is enough.
  if (staffIsCourier()) return false;
  if (staffHasAccessToEgais()) return true;
  return staffAccess("cafeSettings");
}

void AppStateSession::countOrders() {
  // The hook is optional, and with none set the call does nothing.
  if (_onlineOrdersSeam.countOrders) _onlineOrdersSeam.countOrders();
}

namespace {
std::vector<AppStateSession::MeasurementItemPtr> unitsWithRoot(const AppStateModel& state, const QString& rootName) {
  std::vector<AppStateSession::MeasurementItemPtr> out;
  const auto root = state.getMeasurementItemByName(rootName);
  // The id is tested as well as the root, because an empty id could otherwise match units that
  // have no root at all.
  if (!root || !root->id) return out;
  for (const auto& m : state.getMeasurementItems()) {
    if (m && m->rootMeasurementItemId == root->id) out.push_back(m);
  }
  return out;
}
}  // namespace

std::vector<AppStateSession::MeasurementItemPtr> AppStateSession::getAvailableMeasurementItemsForGramm() const {
  // The unit is looked up by this exact name, so the list is empty if no unit is called that.
  return unitsWithRoot(self(), QStringLiteral("гр"));
}

std::vector<AppStateSession::MeasurementItemPtr> AppStateSession::getAvailableMeasurementItemsForMl() const {
  return unitsWithRoot(self(), QStringLiteral("мл"));
}

QCoro::Task<void> AppStateSession::saveLeftoversMeasurementItemIdForGrammToStorage(std::optional<QString> id) {
  co_await _sessionStore->putText(kLeftoversGrammKey, std::move(id));
}

QCoro::Task<void> AppStateSession::saveLeftoversMeasurementItemIdForMlToStorage(std::optional<QString> id) {
  co_await _sessionStore->putText(kLeftoversMlKey, std::move(id));
}

QCoro::Task<void> AppStateSession::loadLeftoversMeasurementItemIdForGrammFromStorage() {
  // Nothing is awaited here; the co_return only makes the method a coroutine. An absent entry
  // clears the member, and no listener is notified.
  leftoversMeasurementItemIdForGramm = _sessionStore->text(kLeftoversGrammKey);
  co_return;
}

QCoro::Task<void> AppStateSession::loadLeftoversMeasurementItemIdForMlFromStorage() {
  leftoversMeasurementItemIdForMl = _sessionStore->text(kLeftoversMlKey);
  co_return;
}

}  // namespace zelmora
