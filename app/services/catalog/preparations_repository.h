#pragma once
// The preparations kind of the catalog sync.

#include "records/preparation.h"
#include "services/catalog/catalog_kind_repository.h"

namespace zelmora::catalog {

using PreparationList = std::vector<std::shared_ptr<sales::Preparation>>;

class PreparationsRepository final : public CatalogKindRepository {
 public:
  explicit PreparationsRepository(CatalogRepository& catalogRepository);

  QCoro::Task<std::optional<KindSyncResult<sales::Preparation>>> synchronizePreparations(
      CatalogSyncPtr ticket, QString apiHost, std::function<bool()> applyTest, bool compare,
      std::optional<QString> latestHash);
  QCoro::Task<CatalogStepResult> loadChangedPreparations(QString apiHost, PreparationList stored);
  QCoro::Task<PreparationList> loadPreparationsFromLocalStorage();
  QCoro::Task<void> savePreparationsToLocalStorage(PreparationList preparations, SyncHashes hashes);
  QCoro::Task<void> clearPreparationsFromLocalStorage();
};

}  // namespace zelmora::catalog
