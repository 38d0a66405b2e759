#pragma once
// An incoming EGAIS alcohol waybill as the cloud keeps it. Supplier,
// consignee and transport stay the JSON values the cloud sent.

#include "records/egais_ttn_position.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::egais {

class EgaisTTN {
 public:
  std::optional<QString> id;  // "_id"
  QString cloudPrefix;
  std::optional<QString> organizationId;
  std::optional<QString> status;
  bool demo = false;  // only for the boolean true
  std::optional<QString> error;
  std::optional<QString> operationType;
  std::optional<QString> acceptanceNote;
  std::optional<QString> ttnId;
  std::optional<QString> ttnNumber;
  std::optional<QString> wbRegId;
  std::optional<QString> egaisFixNumber;
  std::optional<QString> createdDate;
  std::optional<QString> shippingDate;
  Json shipper;    // any value, null when absent
  Json consignee;  // any value
  Json transport;  // any value
  std::vector<EgaisTTNPosition> positions;

  // Fails with JsonReadError without a text "cloudPrefix", on a value of the
  // wrong kind and on a position that is not a map.
  static std::shared_ptr<EgaisTTN> fromJson(const Json& json, std::optional<QString> id);
  Json toJson() const;
  std::shared_ptr<EgaisTTN> makeCopy() const { return std::make_shared<EgaisTTN>(*this); }

  // The supplier's `shortName`, else its `fullName`, when `shipper` is a map.
  std::optional<QString> shipperName() const;
  // "id (ttnNumber: 12, wbRegId: X)".
  QString toString() const;
};

using EgaisTTNPtr = std::shared_ptr<EgaisTTN>;
using EgaisTTNList = std::vector<EgaisTTNPtr>;

}  // namespace zelmora::egais
