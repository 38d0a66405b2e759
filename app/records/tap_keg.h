#pragma once
// The keg connected to a draught tap, and a keg the cloud offers for
// connection (read only, with the check that a scanned label names it).

#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmora::sales {

class TapKeg {
 public:
  QString id;  // "_id"
  QString productName;
  QString cis;  // the keg's marking code
  std::optional<QString> gtin;
  std::optional<QString> ingredientId;
  std::optional<QString> businessUnitId;
  double capacityLitres = 0;
  double remainingLitres = 0;
  DateTime connectedDateTime;
  std::optional<DateTime> expiresDateTime;

  // Fails on a missing required key or an unparsable connection time.
  static std::shared_ptr<TapKeg> fromJson(const Json& json);
  Json toJson() const;
  std::shared_ptr<TapKeg> makeCopy() const { return std::make_shared<TapKeg>(*this); }

  bool expired(const DateTime& now) const { return expiresDateTime && *expiresDateTime < now; }
  double remainingFraction() const;
  // The marking code the demo cloud gives the kegs it connects.
  bool demo() const { return cis.startsWith(QStringLiteral("ZM2-DEMO-KEG-")); }
};

class ImportedTapKeg {
 public:
  QString id;  // "_id"
  QString cis;
  QString gtin;
  QString productName;
  std::optional<double> capacityLitres;
  std::optional<DateTime> expiry;

  static ImportedTapKeg fromJson(const Json& json);
  bool expired(const DateTime& now) const { return expiry && *expiry < now; }

  // Whether a code scanned from a keg's label names this keg: both sides lose
  // a symbology prefix, leading GS characters and everything from the next
  // GS on; the scan must then read "01", 14 digits, "21" and a serial.
  bool matchesBarcode(const QString& scanned) const;
};

}  // namespace zelmora::sales
