#pragma once
// A write-off: stock that left a warehouse without a sale (spoilage, staff
// meals, breakage, ...), for the reason its category names. One made on the
// terminal covers exactly one line; its technical name is its identity, kept
// across the form's retries so that the cloud records it once.

#include "records/number.h"
#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::stock {

class Writeoff {
 public:
  std::optional<QString> id;  // "_id"; none on a write-off made here
  QString cloudPrefix;
  Json items = Json::array();  // the lines, as the form built them
  QString organizationId;
  std::optional<QString> warehouseId;
  std::optional<sales::Number> losses;
  std::optional<QString> imageLink;  // set by the cloud only
  std::optional<QString> comments;
  std::optional<DateTime> createdDateTime;
  std::optional<QString> staffName;
  std::optional<QString> staffId;
  std::optional<QString> category;
  std::optional<QString> writeoffTechnicalName;

  // Strict: fails with JsonReadError on a wrong kind, without a text
  // "cloudPrefix" or "organizationId", for "items" that is not a list and for
  // a "createdDateTime" that is not ISO-8601 text.
  static std::shared_ptr<Writeoff> fromJson(const Json& json, std::optional<QString> id);
  // A cloud row, read with its own "_id", which must be text.
  static std::shared_ptr<Writeoff> fromRow(const Json& row);
  // All thirteen keys in order, null for none; the date in UTC with "Z".
  Json toJson() const;
  std::shared_ptr<Writeoff> makeCopy() const { return std::make_shared<Writeoff>(*this); }
  // "[items] (id: …, category: …, organizationId: …, createdDateTime: …)", for logs.
  QString toString() const;

  // A new write-off of the terminal: no id, no image link, and the technical
  // name "<cloudPrefix>_<UUID v4>_<epoch ms of the app clock>".
  static std::shared_ptr<Writeoff> generateNewWriteoff(std::optional<QString> category, QString cloudPrefix,
                                                       std::optional<QString> comments,
                                                       std::optional<DateTime> createdDateTime, Json items,
                                                       std::optional<sales::Number> losses, QString organizationId,
                                                       std::optional<QString> staffId,
                                                       std::optional<QString> staffName,
                                                       std::optional<QString> warehouseId);
};

using WriteoffList = std::vector<std::shared_ptr<Writeoff>>;

}  // namespace zelmora::stock
