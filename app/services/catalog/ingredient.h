#pragma once
// A stock ingredient as the catalog sync carries it: the fields the catalog
// reads (name, the roles that may see it, barcodes) and the whole object as
// read, so that it is stored back unchanged.

#include "utils/json.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::catalog {

class Ingredient {
 public:
  std::optional<QString> id;  // "_id"
  QString name;
  QStringList roles;
  QStringList barcodes;

  // Fails with JsonReadError unless `json` is an object with a text "name"
  // (or none) and lists of texts under "roles" and "barcodes" (or none).
  static std::shared_ptr<Ingredient> fromJson(const Json& json, const std::optional<QString>& id);
  Json toJson() const;
  std::shared_ptr<Ingredient> makeCopy() const;

 private:
  std::shared_ptr<const Json> _raw;  // the object as read
};

using IngredientList = std::vector<std::shared_ptr<Ingredient>>;

}  // namespace zelmora::catalog
