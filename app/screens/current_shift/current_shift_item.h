#pragma once
// One cash shift's card on the shift page: banners, header, who opened and
// closed it, the money by payment method, the closing figures of a closed
// shift, and the actions of a cash desk administrator (cash in and out,
// reports, the register's parameters, closing). The card keeps its state
// while its shift stays in the page's list; `setShift` hands it the newer
// copy of its shift after every change.

#include "components/screen.h"
#include "keyboard/keyboard_fwd.h"
#include "records/number.h"
#include "records/sales_fwd.h"
#include "screens/current_shift/current_shift_rules.h"
#include "state/app_state_model_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zelmora::fiscal_registers {
class PrintingChannel;
}

namespace zelmora::ui {

class LoadingWidget;

class CurrentShiftItem final : public Screen {
  Q_OBJECT

 public:
  using ShiftPtr = std::shared_ptr<sales::Shift>;
  // Called with {"shift", "lack"} once the close flow has closed the shift.
  using OnShiftClosed = std::function<void(const Json& closing)>;

  // What the shift-closing flow plugs into the card: the close block shown
  // in place of the default buttons while closing. Without it the close
  // button stays disabled.
  struct Parts {
    std::function<QWidget*(CurrentShiftItem& card)> closeShiftBlock;
  };
  static Parts& parts();

  CurrentShiftItem(AppStateModel& model, ShiftPtr shift, OnShiftClosed onShiftClosed = {}, QWidget* parent = nullptr);
  ~CurrentShiftItem() override;

  // The page's newer copy of the shift: another shift, or one that became
  // closed, collapses the card and leaves both modes; entered texts stay.
  void setShift(ShiftPtr shift);
  const ShiftPtr& shift() const { return _shift; }
  bool isClosed() const;
  AppStateModel& model() const { return _model; }
  const OnShiftClosed& onShiftClosed() const { return _onShiftClosed; }

  bool isClosedShiftExpanded() const { return _isClosedShiftExpanded; }
  bool isLoading() const { return _isLoading; }
  bool isTransactionMode() const { return _isTransactionMode; }
  bool isCloseShiftMode() const { return _isCloseShiftMode; }
  const QString& transactionType() const { return _transactionType; }
  const QString& transactionCategoryId() const { return _transactionCategoryId; }
  const std::optional<sales::Number>& transactionAmount() const { return _transactionAmount; }
  const std::optional<QString>& transactionComments() const { return _transactionComments; }

  // The four banners; the close flow sets the other three.
  bool showStaffInnWarning = false;
  bool showChecksWithProductsWarning = false;
  bool showClosingChecklistsWarning = false;
  bool showInternetRequiredWarning = false;

  void setLoading(bool loading);
  // The close flow's way back to the default buttons.
  void leaveCloseShiftMode();
  // Repaints now (the screen otherwise repaints on the next turn).
  void repaintNow() { rebuild(); }

  // The actions (public for the sheets and for tests).
  void toggleExpanded();
  void enterTransactionMode();
  void enterCloseShiftMode();
  void chooseTransactionType(const QString& type);
  void chooseTransactionCategory(const QString& categoryId);
  void setAmountText(const QString& text);
  void setCommentText(const QString& text);
  void cancelTransaction();
  QCoro::Task<void> executeFiscalTransaction();
  QCoro::Task<void> showReports();
  QCoro::Task<void> printXReport();
  QCoro::Task<void> printShiftReport(QString kind);
  QCoro::Task<void> printKktParameters();
  bool canExecuteTransaction() const;
  // The category's name, or "Выберите категорию".
  QString getTransactionCategoryNameFromId(const QString& id) const;
  // The channel register commands go to (tests hand in a stand-in's).
  void setPrintingChannel(const fiscal_registers::PrintingChannel* channel) { _channel = channel; }
  const fiscal_registers::PrintingChannel* printingChannel() const { return _channel; }

 protected:
  void rebuild() override;

 private:
  void _build();
  void _refreshTables();
  void _refreshActions();
  void _removeFieldFocus();
  void _clearForm();
  QCoro::Task<void> _chooseType();
  QCoro::Task<void> _chooseCategory();
  QString _currencyCode() const;
  bool _canAct() const;

  AppStateModel& _model;
  ShiftPtr _shift;
  OnShiftClosed _onShiftClosed;
  const fiscal_registers::PrintingChannel* _channel = nullptr;

  bool _isClosedShiftExpanded = false;
  bool _isLoading = false;
  bool _isTransactionMode = false;
  bool _isCloseShiftMode = false;
  QString _transactionType;
  QString _transactionCategoryId;
  std::optional<sales::Number> _transactionAmount;
  std::optional<QString> _transactionComments;

  keyboard::KeyboardTextController* _amountText = nullptr;
  keyboard::KeyboardTextController* _commentsText = nullptr;

  QVBoxLayout* _banners = nullptr;
  QStringList _bannerTexts;  // the banners shown, in their order
  QPushButton* _header = nullptr;
  QLabel* _title = nullptr;
  QLabel* _status = nullptr;
  QLabel* _chevron = nullptr;
  QLabel* _unitName = nullptr;
  QLabel* _collapsedClosed = nullptr;
  QWidget* _body = nullptr;
  QLabel* _openedLine = nullptr;
  QLabel* _closedLine = nullptr;
  QLabel* _openedBy = nullptr;
  QWidget* _paymentTable = nullptr;
  QWidget* _closedTable = nullptr;
  // What the tables show now: a rebuild that brings the same rows keeps their labels.
  struct ShownRows {
    std::vector<current_shift::ShiftRow> rows;
    bool dark = false;
    bool filled = false;
  };
  ShownRows _paymentShown;
  ShownRows _closedShown;
  QWidget* _defaultButtons = nullptr;
  QPushButton* _cashButton = nullptr;
  QPushButton* _reportsButton = nullptr;
  QPushButton* _parametersButton = nullptr;
  QPushButton* _closeButton = nullptr;
  QWidget* _form = nullptr;
  QPushButton* _typeBox = nullptr;
  QPushButton* _categoryBox = nullptr;
  keyboard::VirtualKeyboardTextField* _amountField = nullptr;
  keyboard::VirtualKeyboardTextField* _commentField = nullptr;
  QLabel* _amountIcon = nullptr;
  QLabel* _commentIcon = nullptr;
  QPushButton* _cancelButton = nullptr;
  QPushButton* _executeButton = nullptr;
  LoadingWidget* _executeSpinner = nullptr;
  QWidget* _closeBlockHolder = nullptr;
  QPointer<QWidget> _closeBlock;
  QPushButton* _closedReportsButton = nullptr;
  LoadingWidget* _closedReportsSpinner = nullptr;
};

}  // namespace zelmora::ui
