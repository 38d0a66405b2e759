#pragma once
// What the shift card and page show and decide, apart from the widgets: the
// money and date texts, the title, the rows of the payment and closing
// tables, the shift's register, the cash form's amount rule, the report
// kinds and the page's panel width.

#include "records/number.h"
#include "records/sales_fwd.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora {
class DateTime;
}
namespace zelmora::l10n {
class AppLocalizations;
}

namespace zelmora::ui::current_shift {

// "#,##0.00 " and the symbol of the account currency, grouped and with a
// decimal comma as in ru_RU; the amount is rounded to cents half away from zero.
QString moneyText(double amount, QStringView currencyCode);

// Local time, "dd MMMM, HH:mm" in `locale`.
QString dateText(const DateTime& instant, const QLocale& locale);

// "Кассовая смена № 12", or "Кассовая смена" without a number.
QString shiftTitle(const sales::Shift& shift, const l10n::AppLocalizations& t);

struct ShiftRow {
  QString label;
  QString value;
  bool bold = false;
  QString key;  // the payment method's technical name, or the row's own name ("revenue", "cashInDrawer", …)
  friend bool operator==(const ShiftRow&, const ShiftRow&) = default;
};

struct PaymentRowInputs {
  QString currencyCode = QStringLiteral("RUB");
  // The loaded payment method's name for a technical name; none when no loaded method has it.
  std::function<std::optional<QString>(const QString& technicalName)> paymentMethodName;
};

// The payment table of a card, in display order.
std::vector<ShiftRow> paymentRows(const sales::Shift& shift, const l10n::AppLocalizations& t,
                                  const PaymentRowInputs& inputs);

// The bold rows of a closed shift: the closing cash and card when present.
// The difference row joins them with the closing flow.
std::vector<ShiftRow> closedShiftRows(const sales::Shift& shift, const l10n::AppLocalizations& t,
                                      QStringView currencyCode);

// "Нал. в кассе (расчётно)": cash plan + opening cash + deposits − |withdrawals|.
double expectedCashInDrawer(const sales::Shift& shift);

using DevicePtr = std::shared_ptr<sales::PrinterDevice>;

// The last ATOL or SHTRIKH of `registers` (device-list order) of the shift's
// business unit and the terminal organization; null when none matches.
DevicePtr shiftRegister(const std::vector<DevicePtr>& registers, const sales::Shift& shift,
                        const std::optional<QString>& terminalOrganizationId);

// The cash form's amount field: digits, then at most one "." or "," and at
// most two decimals (a third decimal is refused as it is typed).
inline constexpr const char* transactionAmountPattern = "^[0-9]+([.,][0-9]{0,2})?$";
// The text as the amount: an integer without a separator, a decimal number
// with one; none for an empty or unreadable text.
std::optional<sales::Number> readTransactionAmount(const QString& text);
// A movement needs an amount above 0.
bool isExecutableAmount(const std::optional<sales::Number>& amount);

// The reports sheet: keys in order, "x" for open shifts only.
struct ReportKind {
  const char* key;
  const char* label;  // Russian, shown through the message translation
};
std::vector<ReportKind> reportKinds(bool shiftIsOpen);

// The page's left panel: the full width on phones, else 0.4 (wide) or 0.5 of it, less 15.
double leftPanelWidth(const QString& deviceMode, bool wideLayout, double screenWidth);
// The shortest side above 1000, or wider than high.
bool isWideLayout(double width, double height);

}  // namespace zelmora::ui::current_shift
