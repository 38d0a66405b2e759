#include "components/account_currency.h"

#include "l10n/discount_description.h"
#include "records/cloud_information.h"
#include "state/app_state_model.h"

#include <exception>

namespace zelmora::ui {

QString accountCurrencyCode(const AppStateModel& model) {
  try {
    if (const auto info = model.getCloudInformation()) return info->currencyOrDefault();
  } catch (const std::exception&) {
    // An unreadable record names no currency.
  }
  return QStringLiteral("RUB");
}

QString accountCurrencySymbol(const AppStateModel& model) { return l10n::currencySymbol(accountCurrencyCode(model)); }

}  // namespace zelmora::ui
