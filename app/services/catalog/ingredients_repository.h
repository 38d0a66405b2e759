#pragma once
// The ingredients kind of the catalog sync.

#include "services/catalog/catalog_kind_repository.h"
#include "records/ingredient.h"

namespace zelmora::catalog {

class IngredientsRepository final : public TypedCatalogKindRepository<Ingredient> {
 public:
  explicit IngredientsRepository(CatalogRepository& catalogRepository);
  ZELMORA_CATALOG_KIND_OPERATIONS(Ingredients)
};

}  // namespace zelmora::catalog
