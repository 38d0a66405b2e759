#pragma once
// The reservations area of AppStateModel: the one flag that lets a single
// reservation prepayment change run at a time (never stored), and the record
// of a check's prepayment use in its stored reservation.

#include "records/sales_fwd.h"
#include "utils/task_fwd.h"

#include <memory>

namespace zelmora {

class AppStateModel;

class AppStateReservations {
 public:
  // Set while a prepayment attempt is created or stepped, or its receipt printed.
  bool prepaymentOperationInProgress = false;

  // The stored reservation of a check that has one records how much of its
  // prepayments the check's fiscal groups use; nothing is queued.
  QCoro::Task<void> applyCheckPrepayments(std::shared_ptr<sales::Check> check);

 protected:
  AppStateReservations() = default;
  ~AppStateReservations() = default;

 private:
  AppStateModel& self();
};

}  // namespace zelmora
