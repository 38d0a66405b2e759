#pragma once
// An amount typed on the on-screen keyboard (cash in the drawer, a cash
// movement): a comma reads as the decimal point, a whole number stays whole.

#include "records/number.h"

#include <QString>

#include <optional>

namespace zelmora::ui {

// None for an empty text or one that is not a finite number.
std::optional<sales::Number> readEnteredAmount(const QString& text);

}  // namespace zelmora::ui
