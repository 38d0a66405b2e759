#pragma once
// The number and date forms of the guest sheet and the check's guest block.

#include "records/sales_fwd.h"
#include "utils/date_time.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace zelmora::ui {

// Whole currency units in the Russian grouping, then the sign: "12 801 ₽".
QString guestWholeCurrencyText(double units, const QString& sign);
// Cents as units with at most two decimals in the Russian form: "1 234,5".
QString guestGiftAmountText(qint64 cents);
// The local date as dd.MM.yyyy, or "-".
QString guestBirthdayText(const std::optional<DateTime>& birthdate);

// What the check's guest block shows.
struct CheckGuestBlockTexts {
  std::optional<QString> phone;  // "+" and the stored digits, with a client id
  std::optional<QString> name;
  bool hasGuest = false;  // the check has a client id: "ОТВЯЗАТЬ" instead of "ПРИВЯЗАТЬ"
};
CheckGuestBlockTexts checkGuestBlockTexts(const sales::Check& check);

}  // namespace zelmora::ui
