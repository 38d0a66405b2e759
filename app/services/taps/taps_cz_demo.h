#pragma once
// The demo cloud "zm2": its taps connect made-up kegs, since it has no link
// to the national marking service.

#include "utils/json.h"

#include <QString>

#include <optional>

namespace zelmora::taps {

class TapsCzDemo final {
 public:
  static bool available(const std::optional<QString>& cloudPrefix);
  // {"cis": "ZM2-DEMO-KEG-<uuid>", "gtin": "00000000000000", "productName", "capacityLitres"};
  // raises TapsRequestError "CZ_NOT_CONNECTED" outside the demo cloud.
  static Json keg(const std::optional<QString>& cloudPrefix, const QString& productName, double capacityLitres);
};

}  // namespace zelmora::taps
