#pragma once
// The check card's derived values, without widgets: the header state, the
// amount text, the number chip, the fiscal groups with lines and their dots,
// and the texts of line and check-level discounts and tenders.

#include "records/sales_fwd.h"

#include <QColor>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::l10n {
class AppLocalizations;
}

namespace zelmora::ui::check_card {

enum class HeaderState { deleted, closed, precheck, open, kitchen };

HeaderState headerState(const sales::Check& check);
bool isCheckReturned(const sales::Check& check);
bool isOpenCheck(const sales::Check& check);  // neither closed nor deleted
// The header amount without currency: cents of checkPaidTotal (else `total`),
// less the electronic certificate, clamped, ".00" dropped.
QString checkTotalString(const sales::Check& check, double total);
std::optional<QString> headerNumber(const sales::Check& check);
std::optional<QString> headerTableName(const sales::Check& check);
// The chip's text size: 19 under 4 characters of "number · table", else 16.
int chipTextSize(const std::optional<QString>& number, const std::optional<QString>& table);
// The groups to which a line belongs, by ascending number.
std::vector<std::shared_ptr<sales::FiscalGroup>> fiscalGroupsWithProducts(const sales::Check& check);
bool fiscalDotGreen(const sales::FiscalGroup& group);
bool shouldPrintTableHeader(const sales::Check& check);

// "1250" for 1250.00, "1250.50" otherwise.
QString moneyWithoutZeroCents(double amount);
QString twoDecimals(double amount);
QString plainNumber(double value);

QString lineDiscountText(const l10n::AppLocalizations& t, const sales::Discount& d, const QString& currency);
QString checkDiscountText(const l10n::AppLocalizations& t, const sales::Discount& d, const QString& currency);
// Empty when no tender of the group has an amount; the return part is separate.
QString tenderText(const l10n::AppLocalizations& t, const sales::FiscalGroup& group,
                   const std::vector<std::shared_ptr<sales::PaymentMethod>>& methods, const QString& currency,
                   const std::function<QString(const QString&)>& localizeName);

}  // namespace zelmora::ui::check_card
