#pragma once
// Opening the fiscal return and the fiscal correction of a closed check as
// modal bottom sheets (from the checks journal's card).
//
//   openFiscalReturnSheet(this, model, check);

#include "records/sales_fwd.h"
#include "state/app_state_model_fwd.h"

#include <memory>

class QWidget;

namespace zelmora {
namespace ui {
class Route;
}

// `context` finds the navigator (the root one when null); null when there is none.
ui::Route* openFiscalReturnSheet(QWidget* context, AppStateModel& model, std::shared_ptr<sales::Check> check);
ui::Route* openFiscalCorrectionSheet(QWidget* context, AppStateModel& model, std::shared_ptr<sales::Check> check);

}  // namespace zelmora
