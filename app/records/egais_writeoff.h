#pragma once
// An EGAIS write-off act as the cloud keeps it: marked bottles by their
// excise marks, or an unmarked light-alcohol product (beer) by quantity.

#include "records/egais_writeoff_position.h"
#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::egais {

// The reason under which an act carries sale sums.
inline const QString egaisSaleReason = QStringLiteral("Реализация");

class EgaisWriteoff {
 public:
  std::optional<QString> id;  // "_id"
  QString cloudPrefix;
  std::optional<QString> organizationId;
  std::optional<QString> status;
  std::optional<QString> transportId;
  std::optional<QString> reason;
  std::optional<QString> comments;
  std::optional<QString> lightAlcoholProductId;
  std::optional<QString> lightAlcoholProductName;
  Json quantity;  // a number or null, as sent
  std::optional<DateTime> writeoffDate;
  std::optional<QString> acceptedDate;
  std::optional<QString> rejectedDate;
  std::vector<EgaisWriteoffPosition> positions;
  std::optional<QString> type;
  std::optional<QString> error;
  Json allocatedPositions;  // as sent; null when absent
  Json estimatedSumSale;    // as sent; null when absent

  // Fails with JsonReadError without a text "cloudPrefix", on a value of the
  // wrong kind and on a position that is not a map. An unreadable
  // `writeoffDate` gives no date.
  static std::shared_ptr<EgaisWriteoff> fromJson(const Json& json, std::optional<QString> id);
  Json toJson() const;
  std::shared_ptr<EgaisWriteoff> makeCopy() const { return std::make_shared<EgaisWriteoff>(*this); }

  bool unmarked() const;
  // The product of an unmarked act, else the distinct trimmed position
  // names (compared in lower case, the first spelling kept) in order.
  QStringList productNames() const;
  // Sale acts only: the allocated `sumSale`s summed and rounded to cents
  // when every one is a number, else the cloud's estimate.
  std::optional<double> beerSaleAmount() const;
  std::optional<double> beerUnitPrice() const;
  // Unmarked: the beer sum; marked sale acts: the sum of the prices when all
  // are numbers.
  std::optional<double> saleTotal() const;
  // The quantity when it is a finite number.
  std::optional<double> quantityValue() const;
  // "id (status: Accepted, writeoffDate: …, transportId: …)".
  QString toString() const;
};

using EgaisWriteoffPtr = std::shared_ptr<EgaisWriteoff>;
using EgaisWriteoffList = std::vector<EgaisWriteoffPtr>;

// "2026-12-13T07:30:00.000Z": the instant in UTC to the millisecond.
QString egaisUtcMillisText(const DateTime& instant);

}  // namespace zelmora::egais
