#pragma once
// What the four item-by-item kinds share: the coordinator (shared, or a
// private one), the stored list with its repair key and a cloud client of
// the kind's own. ProductsRepository, ModifiersRepository,
// PreparationsRepository and IngredientsRepository name the typed members.

#include "services/catalog/catalog_repository.h"
#include "services/catalog/stored_catalog_list.h"

#include <utility>
#include <memory>
#include <optional>

namespace zelmora::cloud {
class InterceptorHttpClient;
}

namespace zelmora::catalog {

// The list a run publishes, with the error of a failed step.
template <typename T>
struct KindSyncResult {
  std::optional<QString> error;
  std::vector<std::shared_ptr<T>> items;
};

template <typename T>
std::vector<std::shared_ptr<T>> typedItems(const CatalogItems& items) {
  std::vector<std::shared_ptr<T>> out;
  out.reserve(items.size());
  for (const auto& i : items) out.push_back(std::static_pointer_cast<T>(i));
  return out;
}

template <typename T>
CatalogItems erasedItems(const std::vector<std::shared_ptr<T>>& items) {
  return CatalogItems(items.begin(), items.end());
}

inline QString catalogIdText(const QString& id) { return id; }
inline QString catalogIdText(const std::optional<QString>& id) { return id.value_or(QString()); }

class CatalogKindRepository {
 public:
  // How the stored list is repaired before a run.
  enum class Repair { None, HashThenList, ListThenHash };

  virtual ~CatalogKindRepository();
  CatalogKindRepository(const CatalogKindRepository&) = delete;
  CatalogKindRepository& operator=(const CatalogKindRepository&) = delete;

  CatalogRepository& catalogRepository() { return *_catalog; }
  cloud::InterceptorHttpClient& client() { return *_client; }
  StoredCatalogList& storedList() { return _stored; }
  const QString& plural() const { return _plural; }
  const QString& singular() const { return _singular; }

  // Erased forms of the five operations.
  QCoro::Task<std::optional<CatalogSyncResult>> synchronizeItems(CatalogSyncPtr ticket, QString apiHost,
                                                                 std::function<bool()> applyTest, bool compare,
                                                                 std::optional<QString> latestHash);
  QCoro::Task<CatalogStepResult> loadChangedItems(QString apiHost, CatalogItems stored);
  QCoro::Task<CatalogItems> loadItemsFromLocalStorage();
  QCoro::Task<void> saveItemsToLocalStorage(CatalogItems items, SyncHashes hashes);
  QCoro::Task<void> clearItemsFromLocalStorage();

  // Request and reply totals of this repository's steps (diagnostics).
  qint64 requestCount() const { return _requests; }
  qint64 replyBytes() const { return _replyBytes; }

 protected:
  CatalogKindRepository(CatalogRepository* shared, QString plural, QString singular, QString repairKey,
                        Repair repair, StoredCatalogList::Reader read, StoredCatalogList::Writer write,
                        StoredCatalogList::IdOf id);

 private:
  QCoro::Task<bool> repairIfNeeded(CatalogSyncPtr ticket);

  std::unique_ptr<CatalogRepository> _ownCatalog;
  CatalogRepository* _catalog;
  QString _plural;
  QString _singular;
  Repair _repair;
  StoredCatalogList::Reader _read;
  StoredCatalogList::IdOf _idOf;
  StoredCatalogList _stored;
  std::unique_ptr<cloud::InterceptorHttpClient> _client;
  qint64 _requests = 0;
  qint64 _replyBytes = 0;
};

// The five operations of a kind over its record type T (its `fromJson`,
// `toJson` and `id`).
template <typename T>
class TypedCatalogKindRepository : public CatalogKindRepository {
 public:
  using List = std::vector<std::shared_ptr<T>>;

  // Repairs the stored list when needed, then runs the kind.
  QCoro::Task<std::optional<KindSyncResult<T>>> synchronize(CatalogSyncPtr ticket, QString apiHost,
                                                            std::function<bool()> applyTest, bool compare,
                                                            std::optional<QString> latestHash);
  QCoro::Task<CatalogStepResult> loadChanged(QString apiHost, List stored);
  // Throws when a stored element is not an object with a text "_id" or its reader refuses it.
  QCoro::Task<List> loadFromLocalStorage();
  QCoro::Task<void> saveToLocalStorage(List items, SyncHashes hashes);
  // Invalidates the kind, then deletes its stored list.
  QCoro::Task<void> clearFromLocalStorage();

 protected:
  TypedCatalogKindRepository(CatalogRepository* shared, QString plural, QString singular, QString repairKey,
                             Repair repair);
};

}  // namespace zelmora::catalog

// The kind's own names of the five operations (`synchronizeProducts`,
// `loadChangedProducts`, `loadProductsFromLocalStorage`,
// `saveProductsToLocalStorage`, `clearProductsFromLocalStorage`, ...).
#define ZELMORA_CATALOG_KIND_OPERATIONS(Kind)                                                           \
  auto synchronize##Kind(auto&&... a) { return synchronize(std::forward<decltype(a)>(a)...); }         \
  auto loadChanged##Kind(auto&&... a) { return loadChanged(std::forward<decltype(a)>(a)...); }         \
  auto load##Kind##FromLocalStorage() { return loadFromLocalStorage(); }                               \
  auto save##Kind##ToLocalStorage(auto&&... a) { return saveToLocalStorage(std::forward<decltype(a)>(a)...); } \
  auto clear##Kind##FromLocalStorage() { return clearFromLocalStorage(); }
