#pragma once
// The tap sale as the state offers it: the preparation over the loaded taps
// (the stock area's `taps`) with the signed-in cloud, the loaded ingredients
// and units.

#include "records/sales_fwd.h"
#include "records/tap_sale.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace zelmora {

class AppStateModel;

// keg choice: line key (unique id in the check, else `_id`) → keg `_id`.
sales::TapSalePreparation prepareTapSale(const AppStateModel& state, std::shared_ptr<sales::PrinterDevice> fiscalRegister,
                                         std::shared_ptr<sales::Organization> organization,
                                         std::vector<std::shared_ptr<sales::Product>> lines,
                                         std::map<QString, QString> kegChoice);

}  // namespace zelmora
