#pragma once
// A table of the floor plan, placed at a free position in its hall (or in no
// hall at all), with the open check that sits at it. The open-check fields
// and the visuals are derived on reading, never stored.

#include "utils/json.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace zelmora::sales {

class Check;

// The open checks by the table they sit at (see openCheckTableKey).
using OpenCheckByTableKey = QHash<QString, std::shared_ptr<Check>>;

// "<hall id>|<table name>"; a table without a hall gets a key no hall id
// forms, so a check without a hall name marks exactly the hall-less table.
QString openCheckTableKey(const std::optional<QString>& hallId, const QString& tableName);

enum class TableShape { square, circle, longHorizontal, longVertical };

class GuestTable {
 public:
  // Stored fields, in the order of the JSON form.
  QString id;  // `_id`
  QString cloudPrefix;
  QString name;  // also the `tableName` checks carry
  double posX = 0;
  double posY = 0;
  std::optional<double> mobilePosX;
  std::optional<double> mobilePosY;
  QString type;                  // "square", "circle", "longHorizontal", "longVertical"
  std::optional<QString> color;  // "oak", "dark_oak", "marble"
  std::optional<QString> hallId;  // none: outside every hall
  std::optional<QString> organizationId;

  // Derived visuals.
  TableShape shape = TableShape::square;
  QString textureAsset;  // "assets/images/<color or oak>.jpg"
  double width = 90;
  double height = 90;
  double cornerRadius = 4;

  // The open check at the table.
  bool hasOpenCheck = false;
  std::optional<QString> openCheckOpenedById;
  std::optional<QString> openCheckTechnicalName;
  std::shared_ptr<Check> openCheck;
  std::optional<QString> openCheckOpenedBy;

  // The stored fields only; fails on a missing or mistyped required key.
  static std::shared_ptr<GuestTable> fromJsonBase(const Json& json, const QString& id);
  // Base, visuals, then the open check of `openChecks`.
  static std::shared_ptr<GuestTable> fromJsonFast(const Json& json, const QString& id,
                                                  const OpenCheckByTableKey& openChecks);
  // Reads `_id` from the map; no open check.
  static std::shared_ptr<GuestTable> fromJson(const Json& json);
  void applyTableVisuals();
  void markOpenCheck(const OpenCheckByTableKey& openChecks);

  // All eleven stored keys, absent values as null.
  Json toJson() const;
  // {"itemId", "itemName", "type": "table"}
  Json toItemMap() const;
  std::shared_ptr<GuestTable> makeCopy() const { return std::make_shared<GuestTable>(*this); }
};

}  // namespace zelmora::sales
