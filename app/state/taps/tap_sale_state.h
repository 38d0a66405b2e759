#pragma once
// The tap sale as the state offers it: the loaded taps and the preparation
// over them with the signed-in cloud, the loaded ingredients and units.
// The taps list stays empty until the taps load fills it (the full sync's
// taps job); it is kept per state object beside it until that area joins
// AppStateModel.

#include "records/sales_fwd.h"
#include "records/tap_sale.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace zelmora {

class AppStateModel;

const sales::DraftTapList& loadedDraftTaps(const AppStateModel& state);
void setLoadedDraftTaps(const AppStateModel& state, sales::DraftTapList taps);

// keg choice: line key (unique id in the check, else `_id`) → keg `_id`.
sales::TapSalePreparation prepareTapSale(const AppStateModel& state, std::shared_ptr<sales::PrinterDevice> fiscalRegister,
                                         std::shared_ptr<sales::Organization> organization,
                                         std::vector<std::shared_ptr<sales::Product>> lines,
                                         std::map<QString, QString> kegChoice);

}  // namespace zelmora
