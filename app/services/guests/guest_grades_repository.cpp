/*
 * Configures the shared list repository for guest grades, with storeKey passed once where the
 * halls repository passes two names.
 */
#include "services/guests/guest_grades_repository.h"

namespace zelmora::guests {

namespace {
std::shared_ptr<sales::GuestGrade> readGradeRow(const Json& row) { return sales::GuestGrade::fromJson(row); }
}  // namespace

GuestGradesRepository::GuestGradesRepository()
    : ReferenceListRepository(QStringLiteral("/grade"), storeKey, readGradeRow, readGradeRow) {}

}  // namespace zelmora::guests
