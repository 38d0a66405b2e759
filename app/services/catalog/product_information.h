#pragma once
// Consumer information printed on a fiscal receipt for labelled dishes:
// when they were made, until when they may be eaten, how they are stored,
// what they contain and their nutrition. Made for one use.

#include "records/check.h"
#include "records/product.h"
#include "services/catalog/catalog_reader.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace zelmora::catalog {

class ProductInformation final {
 public:
  explicit ProductInformation(const CatalogReader& state) : _state(state) {}

  // The information of the labelled lines among `lines`, in line order.
  QStringList receiptLines(const sales::ProductList& lines, const sales::Check& check) const;
  // A category of the catalog product and an applied option both print labels.
  bool needsMarking(const sales::Product& line) const;
  // The catalog product of the line's realId, else the line itself.
  std::shared_ptr<sales::Product> catalogProduct(const std::shared_ptr<sales::Product>& line) const;
  std::vector<std::shared_ptr<sales::ModifierOption>> appliedOptions(const sales::Product& line) const;
  // The composition: the product's recipe minus what the applied options take away.
  QStringList ingredientNames(const sales::Product& product,
                              const std::vector<std::shared_ptr<sales::ModifierOption>>& options) const;

  // The storage text of a holding temperature.
  static QString storageConditions(const std::optional<QString>& holdingTemperature);
  // "HH:mm, dd.MM.yy" in local time.
  static QString formatDateTime(const DateTime& instant);
  // The signature that tells two lines' modifier choices apart.
  static QString modifierSignature(const sales::ModifierList& groups);

 private:
  const CatalogReader& _state;
};

}  // namespace zelmora::catalog
