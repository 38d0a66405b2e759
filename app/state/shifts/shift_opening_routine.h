#pragma once
// Opening a business unit's cash shift with its register: the open
// shift-opening checklists stop it; otherwise the register's drawer is
// equalised to the entered cash, the register opens its fiscal shift and the
// shift opens in the terminal's books. The register's answers never stop an
// opening; what it refused is handed back to be told once the shift is open.
// The check editor's column and the cash-shift page both open shifts here.

#include "records/number.h"
#include "records/sales_fwd.h"
#include "state/app_state_model_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace zelmora::fiscal_registers {
class PrintingChannel;
}

namespace zelmora::shift_opening {

// The cents to pay in (above zero) or out (below zero) so that a drawer
// holding `drawerCash` holds `enteredCash`: both amounts in whole cents, half
// away from zero; none when an amount is out of range.
std::optional<qint64> drawerEqualisationCents(double enteredCash, double drawerCash);

// The register of `unit`: the last "ATOL" or "SHTRIKH" device of the list
// bound to the unit within the terminal's organization; null without one.
std::shared_ptr<sales::PrinterDevice> registerOfBusinessUnit(const AppStateModel& model,
                                                            const sales::BusinessUnit& unit);

// This platform asks no one: Bluetooth needs no run-time permission here.
QCoro::Task<bool> requestBluetoothPermissions();

// Opens the fiscal shift on the register of `unit`: the register's reply,
// {"success": true} when no register applies, none when no usable reply came.
// A reply that is not a JSON object fails the call. `channel` null: the app's own.
QCoro::Task<std::optional<Json>> printOpenShiftReport(AppStateModel& model,
                                                      std::shared_ptr<sales::BusinessUnit> unit,
                                                      const fiscal_registers::PrintingChannel* channel = nullptr);

// How a drawer equalisation went: nothing to send, sent and accepted, no
// usable answer, or the register's refusal (`registerText`).
struct DrawerEqualisation {
  enum class Kind { nothingSent, accepted, unanswered, refused };
  Kind kind = Kind::nothingSent;
  QString registerText;
};

// Brings the drawer of `device` to `enteredCash` by a deposit or withdrawal of
// the difference in whole cents. An unreadable drawer or no amount sends
// nothing; a failure of the reading or the sending is raised.
QCoro::Task<DrawerEqualisation> equaliseDrawer(AppStateModel& model, std::shared_ptr<sales::PrinterDevice> device,
                                               bool fiscalization, std::optional<sales::Number> enteredCash,
                                               const fiscal_registers::PrintingChannel* channel = nullptr);

// The check editor equalises the drawer before the register opens its shift;
// the shift page opens the register's shift first.
enum class OpeningOrder { drawerFirst, registerShiftFirst };

struct ShiftOpeningResult {
  // Open shift-opening checklists stopped the opening: nothing was opened.
  bool checklistsOpen = false;
  std::shared_ptr<sales::Shift> shift;
  // What the register refused or left unanswered, as the error dialog says it.
  QStringList registerFailures;
};

// The whole opening of `unit` with the entered cash (none: the field was empty).
QCoro::Task<ShiftOpeningResult> openShiftWithRegister(AppStateModel& model, std::shared_ptr<sales::BusinessUnit> unit,
                                                      std::optional<sales::Number> enteredCash,
                                                      const fiscal_registers::PrintingChannel* channel = nullptr,
                                                      OpeningOrder order = OpeningOrder::drawerFirst);

// The texts of the register failures (Russian; the error dialog translates them).
QString cashEqualisationUnansweredText();
QString cashEqualisationRefusedText(const QString& registerText);
QString registerShiftUnconfirmedText();
QString registerShiftRefusedText(const QString& registerText);

}  // namespace zelmora::shift_opening
