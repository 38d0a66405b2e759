// The area's construction, its seams and its session hooks.

#include "state/shifts/app_state_model_shifts.h"

#include "state/app_state_model.h"
#include "records/transaction.h"
#include "records/transaction_category.h"
#include "services/checklists/checklists_repository.h"
#include "services/shifts/transaction_categories_repository.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace zelmora {

AppStateModel& AppStateShifts::self() { return static_cast<AppStateModel&>(*this); }
const AppStateModel& AppStateShifts::self() const { return static_cast<const AppStateModel&>(*this); }

AppStateShifts::AppStateShifts()
    : _transactionCategoriesRepository(std::make_unique<shifts::TransactionCategoriesRepository>()),
      _checklistsRepository(std::make_unique<checklists::ChecklistsRepository>()) {
  _installDefaultShiftSeams();
}

AppStateShifts::~AppStateShifts() = default;

void AppStateShifts::_installDefaultShiftSeams() {
  // The shift reports are not built yet: no reports, nothing remembered.
  _shiftReportsSeam.prepareShiftReports = [](ShiftPtr) -> QCoro::Task<Json> {
    throw std::runtime_error("shift reports are not available");
    co_return Json();
  };
  _shiftReportsSeam.rememberClosedShifts = [](ShiftPtr, Json) -> QCoro::Task<void> { co_return; };
  _shiftReportsSeam.getLatestClosedShifts = [] { return ShiftList(); };
  _shiftReportsSeam.updateClosedShiftNumbers = [](QString, QString,
                                                  std::vector<std::pair<QString, sales::Number>>) -> QCoro::Task<void> {
    co_return;
  };
  _shiftReportsSeam.shiftIncome = [](const sales::Shift&) { return std::optional<ShiftIncome>(); };
}

void AppStateShifts::_notifyShifts() { self().notify(); }

}  // namespace zelmora
