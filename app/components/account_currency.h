#pragma once
// The account's currency as the screens show it, read from the stored cloud
// information at each call ("RUB" when none is stored or it cannot be read).

#include "state/app_state_model_fwd.h"

#include <QString>

namespace zelmora::ui {

QString accountCurrencyCode(const AppStateModel& model);
// The sign of accountCurrencyCode ("₽" for "RUB").
QString accountCurrencySymbol(const AppStateModel& model);

// "#,##0.00 " and the sign of `currencyCode` in ru_RU: digit groups split by
// a no-break space, a decimal comma; the amount rounded to cents half away
// from zero. 1234.5 RUB reads "1 234,50 ₽".
QString ruMoneyText(double amount, QStringView currencyCode);
// The amount rounded to whole units (halves away from zero), grouped the same
// way, a blank and the sign: 1234567.5 RUB reads "1 234 568 ₽".
QString ruWholeMoneyText(double amount, QStringView currencyCode);

}  // namespace zelmora::ui
