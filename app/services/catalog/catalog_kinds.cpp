// The typed members of the four item-by-item kinds.
#include "services/catalog/ingredients_repository.h"
#include "services/catalog/modifiers_repository.h"
#include "services/catalog/preparations_repository.h"
#include "services/catalog/products_repository.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::catalog {

// The record type is erased here: the reader yields a T as a CatalogItem, and the writer and the
// id function cast back with static_pointer_cast, which checks nothing. Lists given to this
// repository must therefore hold T records. catalogIdText accepts both a plain and an optional id,
// and an absent one becomes an empty string.
template <typename T>
TypedCatalogKindRepository<T>::TypedCatalogKindRepository(CatalogRepository* shared, QString plural, QString singular,
                                                          QString repairKey, Repair repair)
    : CatalogKindRepository(
          shared, std::move(plural), std::move(singular), std::move(repairKey), repair,
          [](const Json& o, const QString& id) -> CatalogItem { return T::fromJson(o, id); },
          [](const CatalogItem& i) { return std::static_pointer_cast<T>(i)->toJson(); },
          [](const CatalogItem& i) { return catalogIdText(std::static_pointer_cast<T>(i)->id); }) {}

// Wraps the erased run and casts its list back to T.
template <typename T>
QCoro::Task<std::optional<KindSyncResult<T>>> TypedCatalogKindRepository<T>::synchronize(
    CatalogSyncPtr ticket, QString apiHost, std::function<bool()> applyTest, bool compare,
    std::optional<QString> latestHash) {
  auto running =
      synchronizeItems(std::move(ticket), std::move(apiHost), std::move(applyTest), compare, std::move(latestHash));
  std::optional<CatalogSyncResult> r = co_await std::move(running);
  // Nullopt means the run was dropped because its ticket lapsed; a failed cloud step arrives as a
  // result with error set.
  if (!r) co_return std::nullopt;
  KindSyncResult<T> out;
  out.error = r->error;
  // Copied on an error too, since the coordinator then sends the list it had before the step.
  out.items = typedItems<T>(r->items);
  co_return out;
}

// erasedItems builds a new vector of pointers to the same records before this function returns, so
// the task does not depend on the local parameter.
template <typename T>
QCoro::Task<CatalogStepResult> TypedCatalogKindRepository<T>::loadChanged(QString apiHost, List stored) {
  return loadChangedItems(std::move(apiHost), erasedItems(stored));
}

// An exception from the stored list's reader passes through the await to the caller.
template <typename T>
QCoro::Task<typename TypedCatalogKindRepository<T>::List> TypedCatalogKindRepository<T>::loadFromLocalStorage() {
  auto loading = loadItemsFromLocalStorage();
  CatalogItems items = co_await std::move(loading);
  co_return typedItems<T>(items);
}

// Saves the list together with its hashes; the kind's own list hash is kept by the coordinator and
// is not touched here.
template <typename T>
QCoro::Task<void> TypedCatalogKindRepository<T>::saveToLocalStorage(List items, SyncHashes hashes) {
  return saveItemsToLocalStorage(erasedItems(items), std::move(hashes));
}

// The order of invalidating and deleting is kept by the erased form.
template <typename T>
QCoro::Task<void> TypedCatalogKindRepository<T>::clearFromLocalStorage() {
  return clearItemsFromLocalStorage();
}

// The member bodies live in this source file, so other files link against these instantiations. A
// new kind needs its own line here, or its members are unresolved at link time.
template class TypedCatalogKindRepository<sales::Product>;
template class TypedCatalogKindRepository<sales::Modifier>;
template class TypedCatalogKindRepository<sales::Preparation>;
template class TypedCatalogKindRepository<Ingredient>;

// Products: repaired when a stored item lacks "roles" (the hash first, then the list).
ProductsRepository::ProductsRepository(CatalogRepository* catalogRepository)
    : TypedCatalogKindRepository(catalogRepository, QStringLiteral("products"), QStringLiteral("product"),
                                 QStringLiteral("roles"), Repair::HashThenList) {}

// Modifier groups: no repair.
ModifiersRepository::ModifiersRepository(CatalogRepository* catalogRepository)
    : TypedCatalogKindRepository(catalogRepository, QStringLiteral("modifiers"), QStringLiteral("modifier"), QString(),
                                 Repair::None) {}

// Preparations: repaired when a stored item lacks "outputPortions" (the list first, then the hash).
PreparationsRepository::PreparationsRepository(CatalogRepository& catalogRepository)
    : TypedCatalogKindRepository(&catalogRepository, QStringLiteral("preparations"), QStringLiteral("preparation"),
                                 QStringLiteral("outputPortions"), Repair::ListThenHash) {}

// Ingredients: repaired when a stored item lacks "barcodes".
IngredientsRepository::IngredientsRepository(CatalogRepository& catalogRepository)
    : TypedCatalogKindRepository(&catalogRepository, QStringLiteral("ingredients"), QStringLiteral("ingredient"),
                                 QStringLiteral("barcodes"), Repair::HashThenList) {}

}  // namespace zelmora::catalog
