#pragma once
// The loyalty block of the check editor's discount-and-move panel: the guest
// attached to the open check, "ПРИВЯЗАТЬ" to open the guest sheet and
// "ОТВЯЗАТЬ" to remove the guest. It shows what the check holds and keeps no
// state of its own.

#include "records/sales_fwd.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QWidget>

#include <memory>

namespace zelmora::ui {

class CheckGuestBlock final : public QWidget {
  Q_OBJECT

 public:
  // `check` is the editor's open check; `discountsBelow` closes the block with a rule.
  CheckGuestBlock(AppStateModel& state, std::shared_ptr<sales::Check> check, bool discountsBelow,
                  QWidget* parent = nullptr);

  // "ПРИВЯЗАТЬ": the sheet over the whole window.
  void attach();
  // The sheet's result: guarded again, then written into the open check.
  QCoro::Task<void> onSheetResult(std::shared_ptr<sales::Guest> guest, qint64 bonusPoints, qint64 giftCents);
  // Writes the guest into `check` (its stored record when newer) or shows the refusal.
  static QCoro::Task<void> writeGuest(AppStateModel* state, std::shared_ptr<sales::Check> check,
                                      std::shared_ptr<sales::Guest> guest, qint64 bonusPoints, qint64 giftCents);
  // "ОТВЯЗАТЬ", at once.
  QCoro::Task<void> remove();

 private:
  void _build();
  std::shared_ptr<sales::Check> _openCheck() const;

  AppStateModel& _state;
  std::shared_ptr<sales::Check> _check;
  bool _discountsBelow;
};

}  // namespace zelmora::ui
