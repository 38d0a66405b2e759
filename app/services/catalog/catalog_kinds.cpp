// The typed members of the four item-by-item kinds.
#include "services/catalog/ingredients_repository.h"
#include "services/catalog/modifiers_repository.h"
#include "services/catalog/preparations_repository.h"
#include "services/catalog/products_repository.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::catalog {

namespace {

template <typename T>
QCoro::Task<std::optional<KindSyncResult<T>>> typedSync(QCoro::Task<std::optional<CatalogSyncResult>> run) {
  std::optional<CatalogSyncResult> r = co_await std::move(run);
  if (!r) co_return std::nullopt;
  KindSyncResult<T> out;
  out.error = r->error;
  out.items = typedItems<T>(r->items);
  co_return out;
}

template <typename T>
QCoro::Task<std::vector<std::shared_ptr<T>>> typedLoad(QCoro::Task<CatalogItems> load) {
  CatalogItems items = co_await std::move(load);
  co_return typedItems<T>(items);
}

}  // namespace

// Products: repaired when a stored item lacks "roles".
ProductsRepository::ProductsRepository(CatalogRepository* catalogRepository)
    : CatalogKindRepository(
          catalogRepository, QStringLiteral("products"), QStringLiteral("product"), QStringLiteral("roles"),
          Repair::HashThenList,
          [](const Json& o, const QString& id) -> CatalogItem { return sales::Product::fromJson(o, id); },
          [](const CatalogItem& i) { return std::static_pointer_cast<sales::Product>(i)->toJson(); },
          [](const CatalogItem& i) { return std::static_pointer_cast<sales::Product>(i)->id; }) {}

QCoro::Task<std::optional<KindSyncResult<sales::Product>>> ProductsRepository::synchronizeProducts(
    CatalogSyncPtr ticket, QString apiHost, std::function<bool()> applyTest, bool compare,
    std::optional<QString> latestHash) {
  return typedSync<sales::Product>(
      synchronizeItems(std::move(ticket), std::move(apiHost), std::move(applyTest), compare, std::move(latestHash)));
}
QCoro::Task<CatalogStepResult> ProductsRepository::loadChangedProducts(QString apiHost, sales::ProductList stored) {
  return loadChangedItems(std::move(apiHost), erasedItems(stored));
}
QCoro::Task<sales::ProductList> ProductsRepository::loadProductsFromLocalStorage() {
  return typedLoad<sales::Product>(loadItemsFromLocalStorage());
}
QCoro::Task<void> ProductsRepository::saveProductsToLocalStorage(sales::ProductList products, SyncHashes hashes) {
  return saveItemsToLocalStorage(erasedItems(products), std::move(hashes));
}
QCoro::Task<void> ProductsRepository::clearProductsFromLocalStorage() { return clearItemsFromLocalStorage(); }

// Modifier groups: no repair.
ModifiersRepository::ModifiersRepository(CatalogRepository* catalogRepository)
    : CatalogKindRepository(
          catalogRepository, QStringLiteral("modifiers"), QStringLiteral("modifier"), QString(), Repair::None,
          [](const Json& o, const QString& id) -> CatalogItem { return sales::Modifier::fromJson(o, id); },
          [](const CatalogItem& i) { return std::static_pointer_cast<sales::Modifier>(i)->toJson(); },
          [](const CatalogItem& i) { return std::static_pointer_cast<sales::Modifier>(i)->id.value_or(QString()); }) {}

QCoro::Task<std::optional<KindSyncResult<sales::Modifier>>> ModifiersRepository::synchronizeModifiers(
    CatalogSyncPtr ticket, QString apiHost, std::function<bool()> applyTest, bool compare,
    std::optional<QString> latestHash) {
  return typedSync<sales::Modifier>(
      synchronizeItems(std::move(ticket), std::move(apiHost), std::move(applyTest), compare, std::move(latestHash)));
}
QCoro::Task<CatalogStepResult> ModifiersRepository::loadChangedModifiers(QString apiHost, sales::ModifierList stored) {
  return loadChangedItems(std::move(apiHost), erasedItems(stored));
}
QCoro::Task<sales::ModifierList> ModifiersRepository::loadModifiersFromLocalStorage() {
  return typedLoad<sales::Modifier>(loadItemsFromLocalStorage());
}
QCoro::Task<void> ModifiersRepository::saveModifiersToLocalStorage(sales::ModifierList modifiers, SyncHashes hashes) {
  return saveItemsToLocalStorage(erasedItems(modifiers), std::move(hashes));
}
QCoro::Task<void> ModifiersRepository::clearModifiersFromLocalStorage() { return clearItemsFromLocalStorage(); }

// Preparations: repaired when a stored item lacks "outputPortions" (list first, then the hash).
PreparationsRepository::PreparationsRepository(CatalogRepository& catalogRepository)
    : CatalogKindRepository(
          &catalogRepository, QStringLiteral("preparations"), QStringLiteral("preparation"),
          QStringLiteral("outputPortions"), Repair::ListThenHash,
          [](const Json& o, const QString& id) -> CatalogItem { return sales::Preparation::fromJson(o, id); },
          [](const CatalogItem& i) { return std::static_pointer_cast<sales::Preparation>(i)->toJson(); },
          [](const CatalogItem& i) {
            return std::static_pointer_cast<sales::Preparation>(i)->id.value_or(QString());
          }) {}

QCoro::Task<std::optional<KindSyncResult<sales::Preparation>>> PreparationsRepository::synchronizePreparations(
    CatalogSyncPtr ticket, QString apiHost, std::function<bool()> applyTest, bool compare,
    std::optional<QString> latestHash) {
  return typedSync<sales::Preparation>(
      synchronizeItems(std::move(ticket), std::move(apiHost), std::move(applyTest), compare, std::move(latestHash)));
}
QCoro::Task<CatalogStepResult> PreparationsRepository::loadChangedPreparations(QString apiHost,
                                                                              PreparationList stored) {
  return loadChangedItems(std::move(apiHost), erasedItems(stored));
}
QCoro::Task<PreparationList> PreparationsRepository::loadPreparationsFromLocalStorage() {
  return typedLoad<sales::Preparation>(loadItemsFromLocalStorage());
}
QCoro::Task<void> PreparationsRepository::savePreparationsToLocalStorage(PreparationList preparations,
                                                                        SyncHashes hashes) {
  return saveItemsToLocalStorage(erasedItems(preparations), std::move(hashes));
}
QCoro::Task<void> PreparationsRepository::clearPreparationsFromLocalStorage() { return clearItemsFromLocalStorage(); }

// Ingredients: repaired when a stored item lacks "barcodes".
IngredientsRepository::IngredientsRepository(CatalogRepository& catalogRepository)
    : CatalogKindRepository(
          &catalogRepository, QStringLiteral("ingredients"), QStringLiteral("ingredient"), QStringLiteral("barcodes"),
          Repair::HashThenList,
          [](const Json& o, const QString& id) -> CatalogItem { return Ingredient::fromJson(o, id); },
          [](const CatalogItem& i) { return std::static_pointer_cast<Ingredient>(i)->toJson(); },
          [](const CatalogItem& i) { return std::static_pointer_cast<Ingredient>(i)->id.value_or(QString()); }) {}

QCoro::Task<std::optional<KindSyncResult<Ingredient>>> IngredientsRepository::synchronizeIngredients(
    CatalogSyncPtr ticket, QString apiHost, std::function<bool()> applyTest, bool compare,
    std::optional<QString> latestHash) {
  return typedSync<Ingredient>(
      synchronizeItems(std::move(ticket), std::move(apiHost), std::move(applyTest), compare, std::move(latestHash)));
}
QCoro::Task<CatalogStepResult> IngredientsRepository::loadChangedIngredients(QString apiHost, IngredientList stored) {
  return loadChangedItems(std::move(apiHost), erasedItems(stored));
}
QCoro::Task<IngredientList> IngredientsRepository::loadIngredientsFromLocalStorage() {
  return typedLoad<Ingredient>(loadItemsFromLocalStorage());
}
QCoro::Task<void> IngredientsRepository::saveIngredientsToLocalStorage(IngredientList ingredients, SyncHashes hashes) {
  return saveItemsToLocalStorage(erasedItems(ingredients), std::move(hashes));
}
QCoro::Task<void> IngredientsRepository::clearIngredientsFromLocalStorage() { return clearItemsFromLocalStorage(); }

}  // namespace zelmora::catalog
