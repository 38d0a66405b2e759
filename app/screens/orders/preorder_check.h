#pragma once
// The check a reservation's preorder is edited in, and the preorder map that
// is saved back from it.

#include "records/sales_fwd.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmora::ui {

struct PreorderCheck {
  std::shared_ptr<sales::Check> check;
  std::optional<qint64> selectedServing;
  std::optional<qint64> selectedGuest;
};

struct PreorderSetting {
  bool terminalTokenStored = false;
  bool tableModeOn = false;  // the terminal's table-mode flag
  std::optional<QString> cloudPrefix;
};

// Built from a copy of the preorder (or an empty map): table mode, the order
// rules, the keys set over the copy and, in table mode without any preorder,
// serving 1 with one guest per guest count (1 when absent).
PreorderCheck buildPreorderCheck(const sales::Reservation& reservation, const PreorderSetting& setting);

// {"tableMode", "productsOrdered", "servings"} of the check.
Json preorderMapOfCheck(const sales::Check& check);

}  // namespace zelmora::ui
