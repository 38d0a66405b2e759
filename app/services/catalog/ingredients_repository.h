#pragma once
// The ingredients kind of the catalog sync.

#include "services/catalog/catalog_kind_repository.h"
#include "services/catalog/ingredient.h"

namespace zelmora::catalog {

class IngredientsRepository final : public CatalogKindRepository {
 public:
  explicit IngredientsRepository(CatalogRepository& catalogRepository);

  QCoro::Task<std::optional<KindSyncResult<Ingredient>>> synchronizeIngredients(
      CatalogSyncPtr ticket, QString apiHost, std::function<bool()> applyTest, bool compare,
      std::optional<QString> latestHash);
  QCoro::Task<CatalogStepResult> loadChangedIngredients(QString apiHost, IngredientList stored);
  QCoro::Task<IngredientList> loadIngredientsFromLocalStorage();
  QCoro::Task<void> saveIngredientsToLocalStorage(IngredientList ingredients, SyncHashes hashes);
  QCoro::Task<void> clearIngredientsFromLocalStorage();
};

}  // namespace zelmora::catalog
