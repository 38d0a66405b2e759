#pragma once
// What the catalog's consumers read of the loaded catalog. The state object's
// catalog area implements it, so services below the state read the catalog
// without knowing the state object.

#include "records/sales_fwd.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace zelmora::catalog {

class Ingredient;

class CatalogReader {
 public:
  virtual std::shared_ptr<sales::Product> getProductByRealId(const QString& realId) const = 0;
  virtual std::shared_ptr<sales::ProductCategory> getCategoryById(const QString& id) const = 0;
  virtual std::shared_ptr<sales::Modifier> getModifierById(const QString& realId) const = 0;
  virtual std::shared_ptr<sales::Preparation> getPreparationById(const QString& id) const = 0;
  virtual const std::vector<std::shared_ptr<sales::Product>>& products() const = 0;
  virtual std::shared_ptr<Ingredient> _getIngredientByIdForAnyRole(const QString& id) const = 0;
  virtual bool _stickerPrinterServes(const QStringList& cookingPlaces) const = 0;

 protected:
  ~CatalogReader() = default;
};

}  // namespace zelmora::catalog
