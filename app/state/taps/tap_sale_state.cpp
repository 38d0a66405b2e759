/*
 * Gathers what the application state holds for a tap sale into one input record and hands it to
 * the scanning service, which returns the prepared sale. The caller's register, organization,
 * lines and keg choices are moved in, while ingredients, units and taps are read from the state at
 * the moment of the call. The state is taken by const reference, and no result is stored here.
 */
#include "state/taps/tap_sale_state.h"

#include "records/measurement_item.h"
#include "records/organization.h"
#include "records/printer_device.h"
#include "records/product.h"
#include "records/ingredient.h"
#include "records/cloud_information.h"
#include "services/scanning/tap_sale_preparation.h"
#include "state/app_state_model.h"
#include "utils/app_strings.h"

#include <nlohmann/json.hpp>

namespace zelmora {

sales::TapSalePreparation prepareTapSale(const AppStateModel& state, std::shared_ptr<sales::PrinterDevice> fiscalRegister,
                                         std::shared_ptr<sales::Organization> organization,
                                         std::vector<std::shared_ptr<sales::Product>> lines,
                                         std::map<QString, QString> kegChoice) {
  scanning::TapSaleInput in;
  in.cloudPrefix = state.getCloudPrefix();
  in.fiscalRegister = std::move(fiscalRegister);
  for (const auto& ingredient : state.ingredients()) {  // every role's: a keg is matched whoever pours
    // The id is dereferenced below, so a null entry or one without an id is left out.
    if (!ingredient || !ingredient->id) continue;
    scanning::TapSaleIngredient row;
    row.id = *ingredient->id;
    row.cloudPrefix = ingredient->cloudPrefix;
    row.measurementItemId = ingredient->measurementItemId;
    in.ingredients.push_back(std::move(row));
  }
  for (const auto& unit : state.getMeasurementItems()) in.measurementItems.push_back(unit);
  in.organization = std::move(organization);
  in.lines = std::move(lines);
  in.chosenKegs = std::move(kegChoice);
  in.taps = state.taps();
  // The unit names in the account's language; an unreadable record names none.
  Json account = Json::object();
  // A failed read must not stop the sale: the account object then stays empty and the lookups
  // below return the names they were given.
  try {
    const std::optional<CloudInformation> info = state.getCloudInformation();
    if (info && info->language) account["language"] = u8(*info->language);
  } catch (const std::exception&) {
  }
  // With the language "de-DE" the three names become "l", "Liter" and "ml".
  in.cloudLitreShort = ui::AppStrings::cloudMeasurementItemName(QStringLiteral("л"), &account);
  in.cloudLitre = ui::AppStrings::cloudMeasurementItemName(QStringLiteral("литр"), &account);
  in.cloudMillilitre = ui::AppStrings::cloudMeasurementItemName(QStringLiteral("мл"), &account);
  return scanning::prepareLocalTapSale(in);
}

}  // namespace zelmora
