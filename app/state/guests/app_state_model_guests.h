#pragma once
// Loyalty guests' grades: the cashback levels the full pass keeps current by
// hash, their local copy and the lookup by id; one area of AppStateModel's
// members. Guests themselves are never kept: screens ask the cloud through a
// GuestsRepository of their own.

#include "records/guest_grade.h"
#include "utils/task_fwd.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::guests {
class GuestGradesRepository;
}

namespace zelmora {

class AppStateModel;
class CloudInformation;

class AppStateGuests {
 public:
  using GradePtr = std::shared_ptr<sales::GuestGrade>;
  using GradeList = std::vector<GradePtr>;

  static constexpr qint64 gradesLoadTimeoutMs = 5000;

  // The grades of the last load; empty until the first. No notice when they change.
  const GradeList& guestGrades() const { return _guestGrades; }
  // The last grade of that id, or none.
  GradePtr getGuestGradeById(const QString& id) const;

  // "grades job": the local copy while the stored hash matches and the copy is
  // not empty, else the cloud's list (5 s at most). A failed load keeps the
  // copy, forgets the hash and marks the cloud unreachable.
  QCoro::Task<void> loadGuestGrades(CloudInformation info);
  std::optional<QString> getGuestGradesHash() const;
  // None deletes the key; waits for the store.
  QCoro::Task<void> setGuestGradesHash(std::optional<QString> hash);

  guests::GuestGradesRepository& guestGradesRepository() { return *_gradesRepository; }

  // Sign-out and a change of cloud: the list goes (its copy goes with `dataBox`).
  void _clearGuestsOnSignOut();
  void clearGuestGradesOnCloudChange() { _clearGuestsOnSignOut(); }

 protected:
  AppStateGuests();
  ~AppStateGuests();
  AppStateGuests(const AppStateGuests&) = delete;
  AppStateGuests& operator=(const AppStateGuests&) = delete;

  AppStateModel& self();
  const AppStateModel& self() const;

 private:
  GradeList _guestGrades;
  // Raised at sign-out and at a change of cloud: a load started before drops its result.
  quint64 _guestsEpoch = 0;
  std::unique_ptr<guests::GuestGradesRepository> _gradesRepository;
};

}  // namespace zelmora
