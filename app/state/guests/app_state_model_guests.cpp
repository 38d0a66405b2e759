#include "state/guests/app_state_model_guests.h"

#include "records/cloud_information.h"
#include "services/guests/guest_grades_repository.h"
#include "state/app_state_model.h"
#include "state/hashed_list_store.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora {

namespace {

constexpr auto gradesHashKey = "gradesHash";

}  // namespace

AppStateGuests::AppStateGuests() : _gradesRepository(std::make_unique<guests::GuestGradesRepository>()) {}
AppStateGuests::~AppStateGuests() = default;

AppStateModel& AppStateGuests::self() { return static_cast<AppStateModel&>(*this); }
const AppStateModel& AppStateGuests::self() const { return static_cast<const AppStateModel&>(*this); }

AppStateGuests::GradePtr AppStateGuests::getGuestGradeById(const QString& id) const {
  for (auto it = _guestGrades.rbegin(); it != _guestGrades.rend(); ++it) {
    if (*it && (*it)->id == id) return *it;
  }
  return nullptr;
}

std::optional<QString> AppStateGuests::getGuestGradesHash() const { return readListHash(gradesHashKey); }

QCoro::Task<void> AppStateGuests::setGuestGradesHash(std::optional<QString> hash) {
  return writeListHash(gradesHashKey, std::move(hash));
}

QCoro::Task<void> AppStateGuests::loadGuestGrades(CloudInformation info) {
  static const QString job = QStringLiteral("grades job");
  AppStateModel::Guard guard(self());
  self()._startLoadingOperation(job);
  std::exception_ptr error;
  try {
    const quint64 epoch = _guestsEpoch;
    const std::optional<QString> latest = info.latestGradesHash;
    GradeList chosen = _gradesRepository->loadGuestGradesFromLocalStorage();
    bool current = true;  // false once a sign-out or a change of cloud came in between
    if (getGuestGradesHash() != latest || chosen.empty()) {
      QCoro::Task<references::ListAnswer<sales::GuestGrade>> fetching =
          _gradesRepository->loadGuestGrades(self().getCloudApiUrl(), gradesLoadTimeoutMs);
      references::ListAnswer<sales::GuestGrade> answer = co_await std::move(fetching);
      if (!guard) co_return;
      current = epoch == _guestsEpoch;
      if (current && answer.error) {
        if (*answer.error == u"CONNECTION_ERROR") self().setCloudConnectionAlive(false);
        // The next full pass asks again.
        QCoro::Task<void> forgetting = setGuestGradesHash(std::nullopt);
        co_await std::move(forgetting);
        if (!guard) co_return;
        current = epoch == _guestsEpoch;
      } else if (current) {
        QCoro::Task<bool> storing = saveListThenHash(
            [&] { return _gradesRepository->saveGuestGradesToLocalStorage(answer.items); },
            [&] { return setGuestGradesHash(latest); }, [&guard] { return bool(guard); },
            [this, epoch] { return epoch == _guestsEpoch; });
        const bool stored = co_await std::move(storing);
        if (!stored) co_return;
        current = epoch == _guestsEpoch;
        chosen = std::move(answer.items);
      }
    }
    if (current) _guestGrades = std::move(chosen);
  } catch (...) {
    error = std::current_exception();
  }
  if (!guard) co_return;
  self()._endLoadingOperation(job);
  if (error) std::rethrow_exception(error);
}

void AppStateGuests::_clearGuestsOnSignOut() {
  ++_guestsEpoch;
  _guestGrades.clear();
}

}  // namespace zelmora
