#include "state/guests/app_state_model_guests.h"

#include "records/cloud_information.h"
#include "services/guests/guest_grades_repository.h"
#include "services/store/box.h"
#include "services/store/hive_write_protector.h"
#include "services/store/store.h"
#include "state/app_state_model.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora {

namespace {

constexpr auto gradesHashKey = "gradesHash";

store::Box* gradesHashBox() {
  store::Store* s = store::Store::instance();
  store::Box* box = s ? s->box(QString::fromLatin1(store::boxes::cloudInformationBox)) : nullptr;
  return box && box->isOpen() ? box : nullptr;
}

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

std::optional<QString> AppStateGuests::getGuestGradesHash() const {
  store::Box* box = gradesHashBox();
  if (!box) return std::nullopt;
  const Json v = box->getJson(store::Key(gradesHashKey));
  if (v.is_string()) return qs(v.get<std::string>());
  return std::nullopt;
}

QCoro::Task<void> AppStateGuests::setGuestGradesHash(std::optional<QString> hash) {
  store::Box* box = gradesHashBox();
  if (!box) throw store::BoxClosedError();
  if (hash) {
    co_await store::HiveWriteProtector::safePut(*box, store::Key(gradesHashKey), store::Value::fromJson(Json(u8(*hash))));
  } else {
    co_await store::HiveWriteProtector::safeDelete(*box, store::Key(gradesHashKey));
  }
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
        // The list is on disk before the hash that vouches for it: a crash in
        // between never leaves a matching hash over an older copy.
        QCoro::Task<void> saving = _gradesRepository->saveGuestGradesToLocalStorage(answer.items);
        co_await std::move(saving);
        if (!guard) co_return;
        if (epoch == _guestsEpoch) {
          QCoro::Task<void> vouching = setGuestGradesHash(latest);
          co_await std::move(vouching);
          if (!guard) co_return;
        }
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
