#include "components/account_currency.h"

#include "l10n/discount_description.h"
#include "records/cloud_information.h"
#include "state/app_state_model.h"
#include "utils/app_strings.h"

#include <exception>

namespace zelmora::ui {

QString accountCurrencyCode(const AppStateModel& model) {
  try {
    if (const auto info = model.getCloudInformation()) {
      const Json json = info->toJson();
      return AppStrings::currencyCode(&json);
    }
  } catch (const std::exception&) {
  }
  return AppStrings::currencyCode(nullptr);
}

QString accountCurrencySymbol(const AppStateModel& model) { return l10n::currencySymbol(accountCurrencyCode(model)); }

}  // namespace zelmora::ui
