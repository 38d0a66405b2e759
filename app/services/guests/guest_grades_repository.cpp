#include "services/guests/guest_grades_repository.h"

namespace zelmora::guests {

namespace {
std::shared_ptr<sales::GuestGrade> readGradeRow(const Json& row) { return sales::GuestGrade::fromJson(row); }
}  // namespace

GuestGradesRepository::GuestGradesRepository() = default;

QCoro::Task<references::ListAnswer<sales::GuestGrade>> GuestGradesRepository::loadGuestGrades(QString host,
                                                                                      std::optional<qint64> deadlineMs) {
  return _getList<sales::GuestGrade>(std::move(host), QStringLiteral("/grade"), storeKey, readGradeRow, deadlineMs);
}

QCoro::Task<void> GuestGradesRepository::saveGuestGradesToLocalStorage(GradeList grades) {
  Json rows = Json::array();
  for (const auto& grade : grades) rows.push_back(grade->toJson());
  QCoro::Task<void> putting = _putStoredRows(storeKey, std::move(rows));
  co_await putting;
}

GuestGradesRepository::GradeList GuestGradesRepository::loadGuestGradesFromLocalStorage() const {
  GradeList grades;
  for (const Json& row : _storedRows(storeKey)) grades.push_back(readGradeRow(row));
  return grades;
}

}  // namespace zelmora::guests
