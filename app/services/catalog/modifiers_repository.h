#pragma once
// The modifier-group kind of the catalog sync and the group edit sent to the cloud.

#include "records/modifier.h"
#include "services/catalog/catalog_kind_repository.h"

namespace zelmora::catalog {

class ModifiersRepository final : public TypedCatalogKindRepository<sales::Modifier> {
 public:
  explicit ModifiersRepository(CatalogRepository* catalogRepository = nullptr);
  ZELMORA_CATALOG_KIND_OPERATIONS(Modifiers)

  // POST /modifier with {"modifier", "organizationId"}: the decoded answer of a 200, else null.
  QCoro::Task<std::shared_ptr<Json>> updateModifier(QString apiHost, Json modifier, QString organizationId);
};

}  // namespace zelmora::catalog
