#pragma once
// The check editor's footer: the marking warning, the amount to pay, the
// discount, bonus and certificate lines, and the row of the cancel buttons and
// the one main button that fits the check's stage.

#include <QString>
#include <QWidget>

#include "records/sales_fwd.h"
#include "utils/task_fwd.h"

#include <functional>

#include <memory>
#include <optional>

namespace zelmora::ui {

class CurrentCheckWidgetState;
class LoadingWidget;

enum class CheckFooterMainButton { savePreorder, pay, precheck, sendToKitchen };

// The footer's texts, with the currency sign given.
struct CheckFooterTexts {
  std::optional<QString> markingWarning;
  QString amount;                 // "100.25 ₽"
  std::optional<QString> discount;  // "Скидка: -5.00 ₽" / "Наценка: +5.00 ₽"
  std::optional<QString> bonus;
  std::optional<QString> gift;
};

// Amounts shown as digits with two decimals from whole cents.
QString checkFooterCentsText(qint64 cents);

class CheckFooter final : public QWidget {
  Q_OBJECT

 public:
  // Preorder inputs come from the editor; `check` is the edited check.
  struct PreorderInputs {
    bool saving = false;           // preorder mode: the page is saving
    std::function<void()> onSave;  // preorder mode: the save button
    // The pay button: the editor opens the payment page (it outlives this footer).
    std::function<void(std::shared_ptr<sales::Check>)> onPay;
  };
  CheckFooter(CurrentCheckWidgetState& state, std::shared_ptr<sales::Check> check, PreorderInputs preorder,
              QWidget* parent = nullptr);

  static CheckFooterTexts texts(CurrentCheckWidgetState& state, const sales::Check& check);
  static CheckFooterMainButton mainButton(CurrentCheckWidgetState& state, const sales::Check& check);
  static bool showsCancelKitchen(const sales::Check& check);
  static bool showsCancelPrecheck(CurrentCheckWidgetState& state, const sales::Check& check);
  // The bell of a sent serving (the servings list places it in the serving's header).
  static bool showsServingCall(const sales::Check& check, const sales::Serving& serving);
  static QWidget* buildNotifyServingShouldBeStartedButton(CurrentCheckWidgetState& state,
                                                          std::shared_ptr<sales::Serving> serving, QWidget* parent);

 private:
  QWidget* mainButtonWidget(CheckFooterMainButton kind);

  CurrentCheckWidgetState& _state;
  std::shared_ptr<sales::Check> _check;
  PreorderInputs _preorder;
};

}  // namespace zelmora::ui
