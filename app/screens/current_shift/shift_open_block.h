#pragma once
// The opening block of the shift page: the "open the cash shift" button for a
// cash desk administrator, then the unit choice, the cash in the drawer and
// the cancel and open buttons, with the warning of open shift-opening
// checklists. Opening runs the same register steps as the check editor's.

#include "components/screen.h"
#include "keyboard/keyboard_fwd.h"
#include "records/number.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QStringList>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace zelmora::fiscal_registers {
class PrintingChannel;
}

namespace zelmora::ui {

class LoadingWidget;

class ShiftOpenBlock final : public Screen {
 public:
  explicit ShiftOpenBlock(AppStateModel& model, QWidget* parent = nullptr);
  ~ShiftOpenBlock() override;

  bool isOpenShiftMode() const { return _isOpenShiftMode; }
  bool isOpeningValid() const { return _isOpeningValid; }
  bool isLoading() const { return _isLoading; }
  bool showOpeningChecklistsWarning() const { return _showOpeningChecklistsWarning; }
  const std::optional<sales::Number>& enteredOpenedCash() const { return _enteredOpenedCash; }
  // The error dialogs this block asked for, latest last (also for tests).
  const QStringList& toldErrors() const { return _toldErrors; }

  void enterOpenShiftMode();
  void pickBusinessUnitName(const QString& name);
  void setAmountText(const QString& text);
  void cancel();
  QCoro::Task<void> open();
  // The channel register commands go to (tests hand in a stand-in's).
  void setPrintingChannel(const fiscal_registers::PrintingChannel* channel) { _channel = channel; }

 protected:
  void rebuild() override;

 private:
  void _tell(const QString& text);
  void _clearForm();

  AppStateModel& _model;
  const fiscal_registers::PrintingChannel* _channel = nullptr;
  bool _isOpenShiftMode = false;
  bool _isOpeningValid = false;
  bool _isLoading = false;
  bool _showOpeningChecklistsWarning = false;
  std::optional<sales::Number> _enteredOpenedCash;
  std::optional<QString> _selectedBusinessUnitName;
  QStringList _toldErrors;

  QPushButton* _startButton = nullptr;
  QWidget* _form = nullptr;
  QComboBox* _units = nullptr;
  QLabel* _unitName = nullptr;
  keyboard::KeyboardTextController* _amountText = nullptr;
  keyboard::VirtualKeyboardTextField* _amountField = nullptr;
  QPushButton* _cancelButton = nullptr;
  QPushButton* _openButton = nullptr;
  LoadingWidget* _spinner = nullptr;
  QLabel* _warning = nullptr;
};

}  // namespace zelmora::ui
