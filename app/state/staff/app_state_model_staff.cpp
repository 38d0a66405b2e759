#include "state/staff/app_state_model_staff.h"

#include "records/organization.h"
#include "services/staff/checkins_repository.h"
#include "services/staff/checkouts_repository.h"
#include "state/app_state_model.h"
#include "state/list_load_slot_task.h"

#include <qcoro/qcorotask.h>

namespace zelmora {

AppStateStaff::AppStateStaff()
    : _checkinsRepository(std::make_unique<staff::CheckinsRepository>()),
      _checkoutsRepository(std::make_unique<staff::CheckoutsRepository>()) {}

AppStateStaff::~AppStateStaff() = default;

AppStateModel& AppStateStaff::self() { return static_cast<AppStateModel&>(*this); }

QCoro::Task<ListLoad<staff::CheckinsAnswer>> AppStateStaff::loadCheckinsAndLates() {
  AppStateModel& s = self();
  std::optional<QString> organizationId;
  if (const auto organization = s.getSelectedOrganization(true)) organizationId = organization->id;
  QCoro::Task<staff::CheckinsAnswer> request = _checkinsRepository->loadCheckinsAndLatesByToken(
      s.getCloudApiUrl(), s.getTopMenuSelectedDateTimeBegin(), s.getTopMenuSelectedDateTimeEnd(), organizationId);
  QCoro::Task<ListLoad<staff::CheckinsAnswer>> load =
      runInListLoadSlot(s.listLoadSlot(), std::move(request), staff::CheckinsAnswer{});
  co_return co_await std::move(load);
}

QCoro::Task<ListLoad<staff::CheckoutsAnswer>> AppStateStaff::loadCheckouts() {
  AppStateModel& s = self();
  std::optional<QString> organizationId;
  if (const auto organization = s.getSelectedOrganization(true)) organizationId = organization->id;
  QCoro::Task<staff::CheckoutsAnswer> request = _checkoutsRepository->loadCheckoutsByToken(
      s.getCloudApiUrl(), s.getTopMenuSelectedDateTimeBegin(), s.getTopMenuSelectedDateTimeEnd(), organizationId);
  QCoro::Task<ListLoad<staff::CheckoutsAnswer>> load =
      runInListLoadSlot(s.listLoadSlot(), std::move(request), staff::CheckoutsAnswer{});
  co_return co_await std::move(load);
}

}  // namespace zelmora
