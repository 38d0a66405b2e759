#pragma once
// A short text telling what a discount or surcharge does: its amount with a
// sign and a percent sign or the currency symbol, and for check-level rules the
// word for a discount or a surcharge on the check and the activation threshold.

#include <QString>
#include <QStringView>

namespace zelmora::sales {
class Discount;
}

namespace zelmora::l10n {

class AppLocalizations;

// "₽" for "RUB", "£", "$", "₺", "₸", "د.إ", "€" for GBP, USD, TRY, KZT, AED, EUR;
// any other code is shown as the code itself.
QString currencySymbol(QStringView currencyCode);

// `currencyCode` is the account's currency, read by the caller at each use
// ("RUB" when no cloud information is stored).
QString localizedDiscountDescription(const sales::Discount& discount, const AppLocalizations& catalog,
                                     QStringView currencyCode = u"RUB");

}  // namespace zelmora::l10n
