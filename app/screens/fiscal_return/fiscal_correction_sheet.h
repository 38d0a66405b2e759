#pragma once
// The fiscal correction sheet: the correction type, the tax order number,
// for a check of an online order the refund switch and amount, and the
// button that refunds online (when asked), then prints one correction
// receipt per open fiscal group and records each group as returned.

#include "components/screen.h"
#include "keyboard/keyboard_fwd.h"
#include "screens/fiscal_return/fiscal_return_sheet_state.h"
#include "services/fiscal_return/fiscal_correction_groups.h"

#include <memory>

class QCheckBox;
class QLabel;

namespace zelmora::ui {
class LoadingButton;
}

namespace zelmora::fiscal_return {

class FiscalCorrectionSheetState final : public QObject,
                                         public std::enable_shared_from_this<FiscalCorrectionSheetState> {
  Q_OBJECT

 public:
  FiscalCorrectionSheetState(AppStateModel& model, std::shared_ptr<sales::Check> check, FiscalFlowHooks hooks = {});
  ~FiscalCorrectionSheetState() override;

  const std::shared_ptr<sales::Check>& check() const { return _check; }
  bool busy() const { return _busy; }
  void setBusy(bool busy);

  // Online refunds confirmed and not on the check yet are left out.
  double getMaximumOnlineMoneyback() const;
  std::shared_ptr<sales::PrinterDevice> findFiscalDeviceForBusinessUnit(const QString& businessUnitId) const;

  // The button's whole run with the form's values.
  QCoro::Task<void> press(CorrectionForm form);
  QCoro::Task<bool> returnOnlinePayment(double amount);
  QCoro::Task<void> performFiscalCorrection(CorrectionForm form);
  QCoro::Task<QString> printFiscalCorrection(FiscalCorrectionGroup group,
                                             std::shared_ptr<sales::PrinterDevice> device, CorrectionForm form);
  QCoro::Task<void> markFiscalCorrectionAmount(FiscalCorrectionGroup group);

  std::function<void()> closeSheet;
  void detachFromSheet() { _closed = true; }
  bool sheetShown() const { return !_closed; }

 Q_SIGNALS:
  void changed();
  // The maximum changed after a confirmed refund.
  void maximumChanged(double maximum);

 private:
  void stopWith(const QString& message);

  AppStateModel& _model;
  std::shared_ptr<sales::Check> _check;
  FiscalFlowHooks _hooks;
  std::unique_ptr<OnlineRefundClient> _onlineClient;
  bool _busy = false;
  bool _closed = false;
};

class FiscalCorrectionSheet final : public ui::Screen {
  Q_OBJECT

 public:
  FiscalCorrectionSheet(AppStateModel& model, std::shared_ptr<sales::Check> check, FiscalFlowHooks hooks = {},
                        QWidget* parent = nullptr);
  ~FiscalCorrectionSheet() override;

  FiscalCorrectionSheetState& sheetState() const { return *_state; }
  CorrectionForm form() const;
  bool onlinePartShown() const;

  keyboard::KeyboardTextController* typeText() const { return _type; }
  keyboard::KeyboardTextController* taxOrderText() const { return _taxOrder; }
  keyboard::KeyboardTextController* amountText() const { return _amount; }
  QWidget* taxOrderField() const;
  QCheckBox* refundSwitch() const { return _switch; }
  QLabel* maximumLabel() const { return _maximumLabel; }
  ui::LoadingButton* button() const { return _button; }
  void setRefundSwitch(bool on);
  void pressButton();

 protected:
  void rebuild() override;

 private:
  std::shared_ptr<FiscalCorrectionSheetState> _state;
  keyboard::KeyboardTextController* _type = nullptr;
  keyboard::KeyboardTextController* _taxOrder = nullptr;
  keyboard::KeyboardTextController* _amount = nullptr;
  keyboard::VirtualKeyboardTextField* _typeField = nullptr;
  keyboard::VirtualKeyboardTextField* _taxOrderField = nullptr;
  keyboard::VirtualKeyboardTextField* _amountField = nullptr;
  QLabel* _taxOrderLabel = nullptr;
  QCheckBox* _switch = nullptr;
  QLabel* _amountLabel = nullptr;
  QLabel* _maximumLabel = nullptr;
  ui::LoadingButton* _button = nullptr;
  bool _refundSwitch = true;
  double _maximum = 0;
};

}  // namespace zelmora::fiscal_return
