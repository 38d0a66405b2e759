#pragma once
// The register and printer work a shift card starts: the register's
// parameter printout, the X report, the computed reports on every
// report-printing device, and a cash deposit or withdrawal with its records.
// Each runs on the UI thread, reports failures by error dialogs it does not
// wait for, and asks its card through the hooks whether it is still shown.

#include "records/number.h"
#include "records/sales_fwd.h"
#include "state/app_state_model_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zelmora::fiscal_registers {
class PrintingChannel;
}

namespace zelmora::ui::current_shift {

using ShiftPtr = std::shared_ptr<sales::Shift>;

struct CardHooks {
  std::function<bool()> stillShown;          // the card is on screen
  std::function<void(bool)> setLoading;      // the card's busy flag
  const fiscal_registers::PrintingChannel* channel = nullptr;  // nullptr: the app's own
};

QCoro::Task<void> printKktParameters(AppStateModel& state, ShiftPtr shift, CardHooks hooks);
QCoro::Task<void> printXReport(AppStateModel& state, ShiftPtr shift, CardHooks hooks);
// An open shift's report is built over the terminal's local checks ("hourly",
// "products", "revenue", any other key the discount report); a closed shift's
// comes from prepareClosedShiftReport.
QCoro::Task<void> printShiftReport(AppStateModel& state, ShiftPtr shift, QString kind, CardHooks hooks);

// The payload of `printDiscountReport` for one device: the document with
// fiscalIp, fiscalPort, bluetoothMacAddress and serialNumber added (null when absent).
Json discountReportPayload(const Json& document, const sales::PrinterDevice& device);

struct CashMovement {
  sales::Number amount;
  QString type;  // "in" or "out"
  QString categoryId;
  std::optional<QString> comments;
};
enum class CashMovementOutcome {
  recorded,     // the register accepted (or took no part) and the records are written
  innMissing,   // a fiscal movement and the staff member has no INN: nothing sent
  refused,      // no reply, or the register's errorString (shown)
};
// Sends the movement to the shift's register when the unit is fiscalized and
// has one, then queues EXECUTE_TRANSACTION, stores the transaction and the
// shift's new totals, in that order. Does not touch the busy flag.
QCoro::Task<CashMovementOutcome> executeCashMovement(AppStateModel& state, ShiftPtr shift, CashMovement movement,
                                                     const fiscal_registers::PrintingChannel* channel = nullptr);

}  // namespace zelmora::ui::current_shift
