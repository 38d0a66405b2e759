#pragma once
// Closing a business unit's cash shift from its card: the refusable checks
// (the staff member's INN for a fiscal register, checks still holding
// products, open shift-closing checklists), then the bank terminals'
// settlements, then the register's drawer brought to the counted cash, the
// register's shift closed and the shift closed in the terminal's books. Once
// the register has closed its shift the local close is finished whatever it
// takes, so no sale goes into a shift the register no longer has.
// Also the cash difference of a shift and the validity rules of the two
// amount forms (opening and closing).

#include "records/number.h"
#include "records/sales_fwd.h"
#include "state/app_state_model_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::fiscal_registers {
class PrintingChannel;
}

namespace zelmora::shift_closing {

using ShiftPtr = std::shared_ptr<sales::Shift>;
using DevicePtr = std::shared_ptr<sales::PrinterDevice>;

// The text of a money field: "^[0-9]+([.,]?[0-9]*)?$", a comma as the decimal separator.
bool isMoneyEntryText(const QString& text);
// The number the field holds; none for an empty or unparsable text.
std::optional<sales::Number> parseMoneyEntry(const QString& text);

bool checkOpeningValidity(const std::optional<sales::Number>& enteredOpenedCash);
bool checkClosingValidity(const std::optional<sales::Number>& enteredClosedCash,
                          const std::optional<sales::Number>& enteredClosedCard, bool integratedBankTerminals);

// Any "BANK_TERMINAL" device of the terminal, whatever its unit or protocol.
bool hasIntegratedBankTerminals(const AppStateModel& model);

// The difference of a shift, counted minus expected money; `cardFromIncome`
// is asked only for a shift that is still open.
double shiftLack(const sales::Shift& shift, bool cardFromIncomeWhileOpen);
double getShiftLack(const AppStateModel& model, const ShiftPtr& shift);

// The bank terminals that settle when `shift` closes, in device-list order:
// "BANK_TERMINAL" devices of the shift's unit speaking "sber", "inpas" or "pbf".
std::vector<DevicePtr> closingBankTerminals(const AppStateModel& model, const sales::Shift& shift);

// The register's payload of `closeShift` (relay-box form: with fiscalIp and
// fiscalPort; the channel adds those itself).
Json closeShiftPayload(const AppStateModel& model, const sales::Shift& shift, const sales::PrinterDevice& device,
                       bool viaRelayBox);

// Closes the fiscal shift on the register of the shift's unit: the register's
// reply, {"success": true} when no register applies, none when no usable
// reply came. No staff member signed in fails the call.
QCoro::Task<std::optional<Json>> printCloseShiftReport(AppStateModel& model, ShiftPtr shift,
                                                       const fiscal_registers::PrintingChannel* channel = nullptr);

// ---- The closing ---------------------------------------------------------------

enum class ClosingRefusal { none, staffInnMissing, checksWithProducts, closingChecklistsOpen };

struct ClosingAmounts {
  std::optional<sales::Number> cash;
  std::optional<sales::Number> card;
};

// The refusable checks. Past the INN check, the entered amounts and the
// closer are written into the shift and stored, so they survive a refusal.
QCoro::Task<ClosingRefusal> runClosingChecks(AppStateModel& model, ShiftPtr shift, ClosingAmounts amounts);

struct ClosingResult {
  enum class Kind {
    closed,              // `closedShift` and `lack` hold the closing
    registerUnanswered,  // the register's close gave no usable answer; the shift stays open
    registerRefused,     // the register's errorString (`registerText`); the shift stays open
    storeFailed,         // no register took part and the store's close failed; the shift stays open
  };
  Kind kind = Kind::closed;
  QString registerText;
  ShiftPtr closedShift;
  double lack = 0;
  // What the drawer equalisation met, as the cashier is told it.
  QStringList equalisationFailures;
};

struct ClosingOptions {
  const fiscal_registers::PrintingChannel* channel = nullptr;
  // Waits between attempts of a local close the register has made final.
  qint64 retryDelayMs = 3000;
  // Called before each new attempt of that close (the card shows its warning).
  std::function<void()> onRetrying;
  // The store's close; empty: the model's own.
  std::function<QCoro::Task<ShiftPtr>(ShiftPtr)> storeClose;
};

// The second half: drawer equalisation, the register's close, the store's close.
QCoro::Task<ClosingResult> closeShiftAfterTerminalTotals(AppStateModel& model, ShiftPtr shift, ClosingAmounts amounts,
                                                         ClosingOptions options = {});

// Texts shown by the closing (Russian; the dialogs translate them).
QString closingRegisterFailureText();
QString closingEqualisationUnansweredText();
QString closingEqualisationRefusedText(const QString& registerText);

}  // namespace zelmora::shift_closing
