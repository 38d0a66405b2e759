#pragma once
// One peripheral of the terminal: receipt or label printer, ATOL or SHTRIKH
// fiscal register, bank terminal, relay box ("TRELLION") or kiosk, with its
// address, binding, encoding, print switches and fiscal data.

#include "records/record_types.h"
#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace zelmora::sales {

class PrinterDevice {
 public:
  std::optional<QString> ipAddress;
  std::optional<QString> cloudPrefix;
  QString type;
  std::optional<QString> subType;
  std::optional<QString> externalIpAddress;
  std::optional<qint64> utmPort;
  std::optional<QString> bankTerminalProtocol;
  std::optional<qint64> port;
  std::optional<QString> id;  // `_id`
  std::optional<QString> name;
  std::optional<DateTime> bindedDateTime;
  std::optional<QString> model;
  std::optional<QString> inn;
  std::optional<QString> organizationName;
  JsonPtr taxationTypes;  // as the register reported it; null when absent
  std::optional<QString> address;
  std::optional<QString> macAddress;
  std::optional<QString> bluetoothMacAddress;
  std::optional<QString> ofdName;
  QStringList cookingPlaces;
  std::optional<QString> organizationId;
  std::optional<QString> businessUnitId;
  std::optional<QString> terminalId;
  JsonPtr bindedZelmoraTerminals;  // a list of maps, or null when absent
  std::optional<QString> deviceEncoding;
  std::optional<bool> communicationThroughTrellion;
  std::optional<bool> printPrecheck;
  std::optional<bool> printReports;
  std::optional<QString> apiKey;  // carried only; never logged

  // `id` is the row's own `_id`, passed by the caller; the key itself is not read.
  static std::shared_ptr<PrinterDevice> fromJson(const Json& json, const std::optional<QString>& id);
  // Reads the row's `_id` (text or absent) and the row.
  static std::shared_ptr<PrinterDevice> fromRow(const Json& row);
  // Exactly 29 keys, `_id` first and `apiKey` last.
  Json toJson() const;
  std::shared_ptr<PrinterDevice> makeCopy() const;
  QString toString() const;

  // The device is bound to the terminal `terminalId`.
  bool isBoundToTerminal(const QString& terminalId) const;
};

}  // namespace zelmora::sales
