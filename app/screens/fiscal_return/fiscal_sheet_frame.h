#pragma once
// The frame both fiscal sheets (return, correction) share: the app bar with
// the title, the scrolling content and the wide button below it.

#include <QString>

#include <functional>

class QScrollArea;
class QWidget;

namespace zelmora::ui {
class LoadingButton;
}

namespace zelmora::fiscal_return {

struct FiscalSheetFrame {
  QScrollArea* scroll = nullptr;
  ui::LoadingButton* button = nullptr;
};

// Lays `content` out in `sheet` under the title, the button (named `buttonName`) below it.
FiscalSheetFrame layOutFiscalSheet(QWidget* sheet, const QString& title, QWidget* content, int minimumScrollHeight,
                                   const char* buttonName, std::function<void()> onPressed);

// What the sheet's state calls to close it: pops the sheet's route while the sheet is there.
std::function<void()> fiscalSheetCloser(QWidget* sheet);

// Both sheets stop with this when the online payment's refund fails.
inline constexpr const char* onlineRefundFailedText =
    "При возврате онлайн-платежа клиенту произошла ошибка. Попробуйте позже.";

// Shows `message` in an error dialog without waiting for it: errors stack.
void showFiscalSheetError(const QString& message);

}  // namespace zelmora::fiscal_return
