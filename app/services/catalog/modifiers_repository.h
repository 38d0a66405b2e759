#pragma once
// The modifier-group kind of the catalog sync and the group edit sent to the cloud.

#include "records/modifier.h"
#include "services/catalog/catalog_kind_repository.h"

namespace zelmora::catalog {

class ModifiersRepository final : public CatalogKindRepository {
 public:
  explicit ModifiersRepository(CatalogRepository* catalogRepository = nullptr);

  QCoro::Task<std::optional<KindSyncResult<sales::Modifier>>> synchronizeModifiers(
      CatalogSyncPtr ticket, QString apiHost, std::function<bool()> applyTest, bool compare,
      std::optional<QString> latestHash);
  QCoro::Task<CatalogStepResult> loadChangedModifiers(QString apiHost, sales::ModifierList stored);
  QCoro::Task<sales::ModifierList> loadModifiersFromLocalStorage();
  QCoro::Task<void> saveModifiersToLocalStorage(sales::ModifierList modifiers, SyncHashes hashes);
  QCoro::Task<void> clearModifiersFromLocalStorage();

  // POST /modifier with {"modifier", "organizationId"}: the decoded answer of a 200, else null.
  QCoro::Task<std::shared_ptr<Json>> updateModifier(QString apiHost, Json modifier, QString organizationId);
};

}  // namespace zelmora::catalog
