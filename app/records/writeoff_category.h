#pragma once
// A reason a write-off can be given, with the cloud's sort key.

#include "records/number.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::stock {

class WriteoffCategory {
 public:
  QString id;  // "_id", handed in by the caller
  QString cloudPrefix;
  QString name;
  std::optional<sales::Number> order;  // kept and written back; the terminal does not sort by it

  // Fails with JsonReadError on a wrong kind, without a text "cloudPrefix" or
  // "name", and for an "order" that is neither a number nor null.
  static std::shared_ptr<WriteoffCategory> fromJson(const Json& json, const QString& id);
  // A stored or cloud row, read with its own text "_id".
  static std::shared_ptr<WriteoffCategory> fromRow(const Json& row);
  Json toJson() const;
  std::shared_ptr<WriteoffCategory> makeCopy() const { return std::make_shared<WriteoffCategory>(*this); }
  // "name (id: id, order: order)", for logs.
  QString toString() const;
};

using WriteoffCategoryList = std::vector<std::shared_ptr<WriteoffCategory>>;

}  // namespace zelmora::stock
