#pragma once
// The modal sheet through which one card operation ("PUR" or "REF") runs on a
// bank terminal or a kiosk. The opener learns the outcome only through the
// callbacks; the sheet returns nothing when it closes.
//
//   BankPaymentSheet config;
//   config.operationCode = u"PUR"_s; config.paymentAmount = 150.5; ...
//   config.onApproved = [](auto rrn, auto authCode) -> QCoro::Task<bool> { ...; co_return true; };
//   showBankPaymentSheet(navigator, std::move(config));

#include "components/screen.h"
#include "records/sales_fwd.h"
#include "utils/task_fwd.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace zelmora::ui {
class AppBar;
class Navigator;
class Route;
}  // namespace zelmora::ui

namespace zelmora::bank {

class BankPaymentSheetState;
class SheetStatusIcon;

// The opener's configuration; it never changes while the sheet is open.
struct BankPaymentSheet {
  std::optional<QString> givenOperationUid;
  std::optional<QString> advanceReservationId;
  bool recoverOnly = false;
  bool isTrellionCheckPayment = false;
  std::function<QCoro::Task<void>()> onFailed;
  double paymentAmount = 0;
  QString operationCode;  // "PUR" or "REF"
  std::shared_ptr<const sales::PrinterDevice> terminalDevice;
  std::shared_ptr<const sales::Check> paymentCheck;
  std::shared_ptr<const sales::FiscalGroup> fiscalGroup;
  // Answers false when the opener did not commit the result.
  std::function<QCoro::Task<bool>(std::optional<QString> rrn, std::optional<QString> authCode)> onApproved;
  std::function<void()> afterFailed;
  std::function<void(QString sessionId)> onClosed;
};

// A Sber terminal, directly or through the relay box.
bool isSberTerminal(const sales::PrinterDevice& device);

// The sheet's view: a page of fixed height under a title bar in the accent
// colour, redrawn from its state on every change.
class BankPaymentSheetView final : public ui::Screen {
  Q_OBJECT

 public:
  static constexpr int sheetHeight = 370;
  static constexpr int plainLeadingWidth = 80;

  explicit BankPaymentSheetView(BankPaymentSheet config, QWidget* parent = nullptr);
  ~BankPaymentSheetView() override;

  BankPaymentSheetState& sheetState() const { return *_state; }
  std::shared_ptr<BankPaymentSheetState> sharedState() const { return _state; }
  // Starts the operation; the route is the one the sheet is shown in.
  void start(ui::Route* route);

  // What the view shows, for tests.
  QString titleText() const;
  QString lineText() const;
  bool showsErrorLine() const;
  QString actionText() const;  // empty without an action; "close" for the close control
  QWidget* actionControl() const { return _action; }
  ui::AppBar* titleBar() const { return _bar; }
  QLabel* line() const { return _line; }
  enum class IconKind { progress, error, done };
  IconKind iconKind() const { return _iconKind; }

 protected:
  void rebuild() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void _buildAndroidPage();
  void _setAction(int kind);

  std::shared_ptr<BankPaymentSheetState> _state;
  ui::AppBar* _bar = nullptr;
  QWidget* _leading = nullptr;
  QWidget* _action = nullptr;
  int _actionKind = -1;
  QWidget* _iconBox = nullptr;
  QWidget* _spinner = nullptr;
  SheetStatusIcon* _icon = nullptr;
  QLabel* _line = nullptr;
  IconKind _iconKind = IconKind::progress;
};

// Opens the sheet as a modal bottom sheet on `navigator` (the root one when
// null). A Sber terminal's sheet is never dismissed by a tap outside; a
// `dismissible` given by the opener (false for reservation advances) wins.
ui::Route* showBankPaymentSheet(ui::Navigator* navigator, BankPaymentSheet config,
                                std::optional<bool> dismissible = std::nullopt);

}  // namespace zelmora::bank
