#pragma once
// The fiscal return of a closed check: the selection on a copy of the check,
// then the return itself, stage by stage over the return groups: card
// refunds through the unit's bank terminal, online refunds through the
// cloud, then each group's return receipt on its register, recorded on the
// check right after it prints. The first failure stops with an error dialog;
// what was done before stays done and recorded.

#include "records/sales_fwd.h"
#include "services/fiscal_return/fiscal_return_amounts.h"
#include "services/fiscal_return/fiscal_return_receipt.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::fiscal_registers {
class PrintingChannel;
}
namespace zelmora::ui {
class Navigator;
}
namespace zelmora::bank {
struct BankPaymentSheet;
}

namespace zelmora::fiscal_return {

class OnlineRefundClient;

// What the flows take from outside that tests replace.
struct FiscalFlowHooks {
  GiftReturnSplit giftSplit;                            // empty: the payment area's
  const fiscal_registers::PrintingChannel* channel = nullptr;  // null: the app's own
  // Opens the bank refund sheet; empty: the bank sheet of the app.
  std::function<void(ui::Navigator*, bank::BankPaymentSheet)> openBankSheet;
  std::function<QCoro::Task<bool>()> requestBluetoothPermissions;  // empty: granted
};

// The Bluetooth permission step; the print goes on in every case.
QCoro::Task<void> runBluetoothPermissionStep(const FiscalFlowHooks& hooks);

// Sends a return (or, with `correction`, a correction) receipt to its register
// through the one routing entry; answers an empty text once it printed, else
// the text to show (`failed` when nothing usable came back).
QCoro::Task<QString> sendReturnReceipt(AppStateModel& model, const FiscalFlowHooks& hooks, bool correction,
                                       std::shared_ptr<sales::PrinterDevice> device, Json payload, QString failed);

// The cashier on the receipt: the open shift's when the unit remembers it.
Cashier receiptCashier(const AppStateModel& model, const QString& businessUnitId);

// The register of a business unit among ATOL and SHTRIKH devices of `organizationId`.
std::shared_ptr<sales::PrinterDevice> firstRegisterOf(const AppStateModel& model, const QString& businessUnitId,
                                                     const std::optional<QString>& organizationId);
std::shared_ptr<sales::PrinterDevice> lastRegisterOf(const AppStateModel& model, const QString& businessUnitId,
                                                    const std::optional<QString>& organizationId);

class FiscalReturnSheetState final : public QObject, public std::enable_shared_from_this<FiscalReturnSheetState> {
  Q_OBJECT

 public:
  FiscalReturnSheetState(AppStateModel& model, std::shared_ptr<sales::Check> check, FiscalFlowHooks hooks = {});
  ~FiscalReturnSheetState() override;

  AppStateModel& model() const { return _model; }
  const std::shared_ptr<sales::Check>& check() const { return _check; }
  const std::shared_ptr<sales::Check>& checkCopyForSelection() const { return _copy; }
  bool busy() const { return _busy; }
  void setBusy(bool busy);

  std::vector<FiscalReturnGroup> buildFiscalReturnGroups() const;
  double getSelectedReturnTotal() const;
  bool canReturn() const;

  std::shared_ptr<sales::PrinterDevice> findIntegratedBankTerminalForBusinessUnit(const QString& businessUnitId) const;

  // The whole return; `navigator` shows the bank sheets.
  QCoro::Task<void> performFiscalReturn(ui::Navigator* navigator);
  // One group's receipt and record: an empty text when done, else the text to show.
  QCoro::Task<QString> printFiscalReturn(FiscalReturnGroup group);
  QCoro::Task<void> markFiscalReturnAmount(FiscalReturnGroup group);

  // The sheet asks to be closed after a complete return.
  std::function<void()> closeSheet;
  // Tells the sheet that the running return has ended (whatever its outcome).
  std::function<void()> onRunEnded;

 Q_SIGNALS:
  void changed();

 private:
  QCoro::Task<void> processBankReturnsSequentially(std::vector<FiscalReturnGroup> groups, std::size_t index);
  void showBankReturnSheetForGroup(std::vector<FiscalReturnGroup> groups, std::size_t index,
                                   std::shared_ptr<sales::PrinterDevice> terminal, double amount);
  QCoro::Task<void> continueAfterBankReturn(std::vector<FiscalReturnGroup> groups, std::size_t index);
  QCoro::Task<void> stopSberPaymentThroughTrellion(QString sessionId);
  QCoro::Task<void> processOnlineReturnsSequentially(std::vector<FiscalReturnGroup> groups, std::size_t index);
  QCoro::Task<void> continueWithFiscalReturnsAfterBankReturns(std::vector<FiscalReturnGroup> groups);
  void stopWith(const QString& message);
  void endRun();

  AppStateModel& _model;
  std::shared_ptr<sales::Check> _check;
  std::shared_ptr<sales::Check> _copy;
  FiscalFlowHooks _hooks;
  std::unique_ptr<OnlineRefundClient> _onlineClient;
  QPointer<ui::Navigator> _navigator;
  bool _busy = false;
  bool _closed = false;

 public:
  // The sheet is gone: nothing more is shown or closed.
  void detachFromSheet() { _closed = true; }
  bool sheetShown() const { return !_closed; }
};

}  // namespace zelmora::fiscal_return
