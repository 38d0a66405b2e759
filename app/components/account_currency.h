#pragma once
// The account's currency as the screens show it, read from the stored cloud
// information at each call ("RUB" when none is stored or it cannot be read).

#include "state/app_state_model_fwd.h"

#include <QString>

namespace zelmora::ui {

QString accountCurrencyCode(const AppStateModel& model);
// The sign of accountCurrencyCode ("₽" for "RUB").
QString accountCurrencySymbol(const AppStateModel& model);

}  // namespace zelmora::ui
