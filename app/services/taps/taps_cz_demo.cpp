/*
 * Hands out made-up keg records for a single cloud prefix; keg() asks available() first, so under
 * another prefix, or none, the caller gets an exception instead of a record.
 */
#include "services/taps/taps_cz_demo.h"

#include "services/taps/taps_repository.h"

#include <nlohmann/json.hpp>

#include <QUuid>

namespace zelmora::taps {

bool TapsCzDemo::available(const std::optional<QString>& cloudPrefix) {
  return cloudPrefix && *cloudPrefix == QStringLiteral("zm2");
}

Json TapsCzDemo::keg(const std::optional<QString>& cloudPrefix, const QString& productName, double capacityLitres) {
  if (!available(cloudPrefix)) throw TapsRequestError("CZ_NOT_CONNECTED");
  Json keg = Json::object();
  // The fresh UUID gives two demo kegs two different codes.
  keg["cis"] = u8(QStringLiteral("ZM2-DEMO-KEG-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
  keg["gtin"] = "00000000000000";
  keg["productName"] = u8(productName);
  keg["capacityLitres"] = capacityLitres;
  return keg;
}

}  // namespace zelmora::taps
