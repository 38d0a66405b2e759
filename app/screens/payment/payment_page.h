#pragma once
// The payment screen of a check: the waiting view while a relay-box card
// payment is open, the blocked view of a check that may not be paid here, or
// the payment view (keypad, header, tender rows, receipt options and the pay
// button), tablet or phone by the device mode. Its state is PaymentPageState.

#include "components/page_screen.h"
#include "keyboard/keyboard_fwd.h"
#include "services/payment/payment_page_state.h"
#include "services/payment/receipt_options.h"
#include "services/payment/tender_entry_page.h"
#include "utils/task_fwd.h"

#include <QPointer>

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace zelmora {
class AppStateModel;
class StatePaymentHost;
}  // namespace zelmora

namespace zelmora::ui {

class LoadingWidget;
class PaymentKeypad;
class PaymentSwitchRow;

class PaymentPage final : public PageScreen {
  Q_OBJECT

 public:
  enum class View { none, waiting, blocked, restored, loading, payment };
  enum Field { phoneField = 0, emailField, correctionTypeField, fnsNumberField, fiscalSignField, fieldCount };
  static constexpr int payPauseMs = 50;
  static constexpr int waitingRecheckMs = 500;

  PaymentPage(AppStateModel& model, payment::PaymentPageInputs inputs, QWidget* parent = nullptr);
  ~PaymentPage() override;

  payment::PaymentPageState& paymentState() const { return *_state; }
  payment::PaymentTenderKeys& keys() { return _keys; }
  View view() const { return _view; }
  bool phoneLayout() const { return _phone; }
  QPushButton* payButton() const { return _payButton; }
  // The caption as shown (translated).
  QString payCaptionText() const;
  keyboard::VirtualKeyboardTextField* field(Field f) const { return _fields[f]; }
  // Edits a field as the on-screen keyboard does (tests; the keyboard calls the same path).
  void editField(Field f, const QString& text);
  payment::CorrectionSourceFound correctionSourceFound() const { return _lookup.found(); }
  int drawerCommandsSent() const { return _drawerCommands; }

  // The pay control's press: busy at once, the pay action 50 ms later.
  void pressPay();
  // Opens the cash drawer of `group`'s register (busy while it runs).
  QCoro::Task<void> openDrawer(payment::FiscalGroupPtr group);

 protected:
  void rebuild() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  View _chooseView();
  void _buildView(View view);
  QWidget* _buildPaymentBody();
  QWidget* _buildHeader(bool wide);
  QWidget* _buildFiscalGroup(bool wide);
  QWidget* _buildElectronicCheckOptions();
  // The field under its label.
  QWidget* _buildField(Field f, const QString& label, bool enabled, bool readOnly);
  void _updatePaymentView();
  void _updateRows();
  void _updateOptions();
  void _updateHeader();
  void _updateTitle();
  void _tapTender(const QString& technicalName);
  QString& _stateText(Field f);
  void _onFieldEdited(Field f, const QString& text);
  void _syncFieldsFromState();
  void _close();
  QString _currencySymbol() const;
  bool _wide() const;
  bool _goingBackAllowed() const;

  AppStateModel& _model;
  // Shared with the state: a pay action under way finishes after the screen went.
  std::shared_ptr<StatePaymentHost> _host;
  std::shared_ptr<payment::PaymentPageState> _state;
  payment::PaymentTenderKeys _keys;
  payment::CorrectionSourceLookup _lookup;
  std::array<keyboard::KeyboardTextController*, fieldCount> _controllers{};
  std::array<keyboard::VirtualKeyboardTextField*, fieldCount> _fields{};
  std::array<QWidget*, fieldCount> _fieldBoxes{};

  View _view = View::none;
  bool _phone = false;
  bool _wideBuilt = false;
  int _builtHeight = 0;
  int _builtWidth = 0;
  int _rowsAvailable = 0;  // the width the tender rows wrap in
  bool _closing = false;
  bool _payPressed = false;
  int _drawerCommands = 0;

  // Payment view parts (owned by the body).
  PaymentKeypad* _keypad = nullptr;
  QLabel* _unitName = nullptr;
  QPushButton* _unitButton = nullptr;
  QLabel* _prepaid = nullptr;
  QLabel* _advanceRest = nullptr;          // refund mode: "Остаток предоплаты: …"
  QPushButton* _advanceCancel = nullptr;   // refund mode: cancel or end the refund
  QLabel* _dueLabel = nullptr;
  QLabel* _splitLabel = nullptr;
  PaymentSwitchRow* _split = nullptr;
  QWidget* _rowsHost = nullptr;
  QVBoxLayout* _rowsLayout = nullptr;
  // What the tender rows show (each tender held, so its identity stands); the same again builds
  // nothing, so a tap in progress holds.
  struct TenderShown {
    std::shared_ptr<sales::PaymentMethod> tender;
    QString name;
    QString icon;
    bool disabled = false;
    bool operator==(const TenderShown&) const = default;
  };
  struct RowsShown {
    QString selected;
    int rowWidth = 0;
    int available = 0;
    double applied = 0;
    double payable = 0;
    std::vector<TenderShown> tenders;
    QString bonusTitle;
    std::optional<std::pair<double, bool>> bonus;
    bool operator==(const RowsShown&) const = default;
  };
  std::optional<RowsShown> _rowsShown;
  QWidget* _options = nullptr;
  PaymentSwitchRow* _smsRow = nullptr;
  PaymentSwitchRow* _emailRow = nullptr;
  PaymentSwitchRow* _fiscalRow = nullptr;
  PaymentSwitchRow* _correctionRow = nullptr;
  PaymentSwitchRow* _acceptRow = nullptr;
  QWidget* _fiscalSignMark = nullptr;
  LoadingWidget* _fiscalSignSpinner = nullptr;
  QLabel* _fiscalSignResult = nullptr;
  QPushButton* _payButton = nullptr;
  LoadingWidget* _paySpinner = nullptr;
  QLabel* _titleLabel = nullptr;
  QLabel* _terminalLabel = nullptr;
};

// Pushes the payment page for `check` as a full page and answers when it closes.
QCoro::Task<void> pushPaymentPage(QWidget* context, AppStateModel& model, payment::PaymentPageInputs inputs);

}  // namespace zelmora::ui
