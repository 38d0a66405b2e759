/*
 * Declares the repository of the preparations kind, built on the shared typed base, and the list
 * type for preparations.
 */
#pragma once
// The preparations kind of the catalog sync.

#include "records/preparation.h"
#include "services/catalog/catalog_kind_repository.h"

namespace zelmora::catalog {

using PreparationList = std::vector<std::shared_ptr<sales::Preparation>>;

class PreparationsRepository final : public TypedCatalogKindRepository<sales::Preparation> {
 public:
  // The coordinator is required here, hence a reference.
  explicit PreparationsRepository(CatalogRepository& catalogRepository);
  ZELMORA_CATALOG_KIND_OPERATIONS(Preparations)
};

}  // namespace zelmora::catalog
