#pragma once
// A planned pour from a tap, and the result of preparing a tap sale.

#include "records/draft_tap.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::sales {

class TapSaleLine {
 public:
  std::shared_ptr<DraftTap> tap;
  qint64 millilitresPerUnit = 0;  // whole millilitres per unit of the line, above 0
};

class TapSalePreparation {
 public:
  std::vector<TapSaleLine> lines;  // one per draught line; empty when error is set
  std::optional<QString> error;    // "SELECT_TAP", "KEG_NOT_FOUND", ...
  DraftTapList taps;               // the candidates with "SELECT_TAP"
};

}  // namespace zelmora::sales
