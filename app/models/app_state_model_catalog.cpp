// The catalog lists, their caches and indexes, and the cross-area reads.
#include "models/app_state_model_catalog.h"

#include "models/app_state_model.h"
#include "services/catalog/catalog_list_repositories.h"
#include "services/catalog/catalog_order.h"
#include "services/catalog/catalog_repository.h"
#include "services/catalog/ingredients_repository.h"
#include "services/catalog/modifiers_repository.h"
#include "services/catalog/preparations_repository.h"
#include "services/catalog/products_repository.h"
#include "services/catalog/catalog_edit_queue.h"

#include <algorithm>

namespace zelmora {

// The cast is not checked at run time: it holds only while this object is the base part of an
// AppStateModel.
AppStateModel& AppStateCatalog::self() { return static_cast<AppStateModel&>(*this); }
const AppStateModel& AppStateCatalog::self() const { return static_cast<const AppStateModel&>(*this); }

// The repositories this area builds with the state object (the four kinds
// come at their first use).
AppStateCatalog::AppStateCatalog()
    : _catalogRepository(std::make_unique<catalog::CatalogRepository>()),
      _categoriesRepository(std::make_unique<catalog::CategoriesRepository>()),
      _cookingPlacesRepository(std::make_unique<catalog::CookingPlacesRepository>()),
      _discountsRepository(std::make_unique<catalog::DiscountsRepository>()),
      _couponsRepository(std::make_unique<catalog::CouponsRepository>()),
      _measurementItemsRepository(std::make_unique<catalog::MeasurementItemsRepository>()) {}

// Defaulted here, where the repository headers are included, because unique_ptr needs the complete
// types to delete them.
AppStateCatalog::~AppStateCatalog() = default;

qint64 AppStateCatalog::catalogGeneration() const { return _catalogRepository->generation(); }

// Built on the first call and kept; later calls return the same object. It is handed the one
// shared _catalogRepository, as the three getters below do, so the four kinds work on the same
// underlying repository.
catalog::ProductsRepository& AppStateCatalog::productsRepository() {
  if (!_productsRepository) _productsRepository = std::make_unique<catalog::ProductsRepository>(_catalogRepository.get());
  return *_productsRepository;
}
catalog::ModifiersRepository& AppStateCatalog::modifiersRepository() {
  if (!_modifiersRepository)
    _modifiersRepository = std::make_unique<catalog::ModifiersRepository>(_catalogRepository.get());
  return *_modifiersRepository;
}
catalog::PreparationsRepository& AppStateCatalog::preparationsRepository() {
  if (!_preparationsRepository)
    _preparationsRepository = std::make_unique<catalog::PreparationsRepository>(*_catalogRepository);
  return *_preparationsRepository;
}
catalog::IngredientsRepository& AppStateCatalog::ingredientsRepository() {
  if (!_ingredientsRepository)
    _ingredientsRepository = std::make_unique<catalog::IngredientsRepository>(*_catalogRepository);
  return *_ingredientsRepository;
}

void AppStateCatalog::_clearCatalogOnSignOut() {
  // The lists are emptied in place; the hidden category ids stay until the
  // next setCategories, as the caches do.
  setProducts({});
  // The lookup maps hold shared pointers to the same objects, so each is cleared beside its list;
  // otherwise lookups by id would still find the old session's entries.
  _categories.clear();
  _categoryById.clear();
  _modifiers.clear();
  _modifierByRealId.clear();
  _discounts.clear();
  _coupons.clear();
  _cookingPlaces.clear();
  _preparations.clear();
  _measurementItems.clear();
  _ingredients.clear();
  // Drops this map's share of the queues. Code that still holds a queue keeps it alive, while the
  // next _editQueueFor call for that key makes a new one.
  _editQueues.clear();
}

// --- Cross-area reads -------------------------------------------------------

std::optional<QString> AppStateCatalog::_catalogStaffRoleId() const {
  const auto& member = self().getAuthenticatedStaffMember();
  if (!member) return std::nullopt;
  return member->roleId;
}

QString AppStateCatalog::_catalogApiHost() const { return self().mobileApiHost(); }

std::optional<QString> AppStateCatalog::_catalogTerminalOrganizationId() const {
  return self().getTerminalOrganization();
}

std::optional<QString> AppStateCatalog::_catalogSelectedOrganizationId() const {
  const auto organization = self().getSelectedOrganization();
  if (!organization) return std::nullopt;
  return organization->id;
}

// The answer leaves out entries the queue has already found unreadable, because
// pendingOperationsExist skips them.
bool AppStateCatalog::_catalogQueueEmpty() const { return !self().pendingOperationsExist(); }

bool AppStateCatalog::_catalogFullSyncRunning() const { return self().fullSyncRunning(); }

// True as soon as one sticker printer of the terminal's organization shares at least one cooking
// place with the given list. An empty list matches no printer, and null devices are skipped.
bool AppStateCatalog::_stickerPrinterServes(const QStringList& cookingPlaces) const {
  if (cookingPlaces.isEmpty()) return false;
  const std::optional<QString> organizationId = _catalogTerminalOrganizationId();
  for (const auto& device : self().devices()) {
    if (!device || device->type != u"STICKER_PRINTER" || device->organizationId != organizationId) continue;
    for (const auto& place : device->cookingPlaces)
      if (cookingPlaces.contains(place)) return true;
  }
  return false;
}

// --- Setters, caches and indexes ---------------------------------------------

void AppStateCatalog::setProducts(sales::ProductList list) {
  _products = std::move(list);
  _productByRealId.clear();
  _productByRealId.reserve(qsizetype(_products.size()));
  // When two products carry the same realId the first one stays in the map, the opposite of the
  // category and modifier maps, where the last one wins. Products without a realId can't be found
  // through it.
  for (const auto& p : _products)
    if (p->realId && !_productByRealId.contains(*p->realId)) _productByRealId.insert(*p->realId, p);
  _rebuildProductCaches();
}

void AppStateCatalog::setCategories(CategoryList list) {
  _categories = std::move(list);
  // The hidden ids must be complete before _rebuildProductCaches runs, since it decides from them
  // which products are visible and under which categories they are listed.
  _hiddenCategoryIds.clear();
  _categoryById.clear();
  for (const auto& c : _categories) {
    if (!c->id) continue;
    _categoryById.insert(*c->id, c);  // the last one wins
    if (c->hidden) _hiddenCategoryIds.insert(*c->id);
  }
  _rebuildProductCaches();
}

void AppStateCatalog::setModifiers(sales::ModifierList list) {
  _modifiers = std::move(list);
  _modifierByRealId.clear();
  // A repeated realId replaces the earlier entry. The product caches don't depend on modifiers, so
  // no rebuild follows.
  for (const auto& m : _modifiers) _modifierByRealId.insert(m->realId, m);
}

void AppStateCatalog::setDiscounts(sales::DiscountList list) { _discounts = std::move(list); }
void AppStateCatalog::setCoupons(CouponList list) { _coupons = std::move(list); }
void AppStateCatalog::setCookingPlaces(CookingPlaceList list) { _cookingPlaces = std::move(list); }
void AppStateCatalog::setPreparations(PreparationList list) { _preparations = std::move(list); }
void AppStateCatalog::setMeasurementItems(MeasurementItemList list) { _measurementItems = std::move(list); }
void AppStateCatalog::setIngredients(catalog::IngredientList list) { _ingredients = std::move(list); }

bool AppStateCatalog::_isProductHiddenByCategories(const sales::Product& product) const {
  return _areAllHidden(product.categoryIds());
}

// Derives the visible list and the category lists from _products and _hiddenCategoryIds, then the
// search indexes from the visible list. It has to run after a change to either input, which is why
// both setProducts and setCategories end with it.
void AppStateCatalog::_rebuildProductCaches() {
  // Each product's category ids are taken once: they decide its visibility
  // and its category lists.
  struct Visible {
    std::shared_ptr<sales::Product> product;
    QStringList categoryIds;
  };
  std::vector<Visible> visible;
  visible.reserve(_products.size());
  for (const auto& p : _products) {
    if (p->hidden == true) continue;
    QStringList ids = p->categoryIds();
    if (_areAllHidden(ids)) continue;
    visible.push_back({p, std::move(ids)});
  }
  // The sort is stable, so products that compare equal by order and name keep their order from
  // _products. The category lists are filled from the sorted result and so need no sort of their
  // own.
  std::stable_sort(visible.begin(), visible.end(), [](const Visible& a, const Visible& b) {
    return catalog::kassaLess(a.product->orderInKassa, a.product->name, b.product->orderInKassa, b.product->name);
  });
  _visibleProducts.clear();
  _visibleProducts.reserve(visible.size());
  _productsByCategory.clear();
  _productsWithoutCategory.clear();
  for (const Visible& v : visible) {
    _visibleProducts.push_back(v.product);
    // Products without categories go to a list of their own; they would otherwise be visible yet
    // in none of the category lists.
    if (v.categoryIds.isEmpty()) {
      _productsWithoutCategory.push_back(v.product);
      continue;
    }
    // A product in hidden category A and shown category B is visible, but is listed under B only.
    for (const auto& id : v.categoryIds)
      if (!_hiddenCategoryIds.contains(id)) _productsByCategory[id].push_back(v.product);
  }
  _rebuildProductIndexes();
}

// A product is hidden through its categories only when all of them are hidden: with A hidden, [A]
// gives true and [A, B] gives false. An empty list gives false, so a product without categories
// stays visible.
bool AppStateCatalog::_areAllHidden(const QStringList& categoryIds) const {
  if (categoryIds.isEmpty() || _hiddenCategoryIds.isEmpty()) return false;
  for (const auto& id : categoryIds)
    if (!_hiddenCategoryIds.contains(id)) return false;
  return true;
}

// The code indexes store positions in _visibleProducts, not products, so they are valid only for
// the list they were built from. Reordering or changing that list without this rebuild would make
// lookups return the wrong product.
void AppStateCatalog::_rebuildProductIndexes() {
  _visibleNamesLower.clear();
  _visibleNameStarts.clear();
  _visibleNameStarts.reserve(_visibleProducts.size());
  _barcodeIndex.clear();
  _gtinIndex.clear();
  _weightCodeIndex.clear();
  qsizetype total = 0;
  // Room for each name plus its line break. Lower-casing can change a name's length, so this is
  // only a reservation and the real offsets are taken while appending.
  for (const auto& p : _visibleProducts) total += p->name.size() + 1;
  _visibleNamesLower.reserve(total);
  _barcodeIndex.reserve(qsizetype(_visibleProducts.size()));
  _gtinIndex.reserve(qsizetype(_visibleProducts.size()));
  auto add = [](QHash<QString, ProductPositions>& index, const QString& key, int position) {
    auto& positions = index[key];
    // Guards against one product being listed twice under a key, as when two of its barcodes
    // normalize to the same GTIN. Products are visited in rising position, so comparing with the
    // last entry is enough.
    if (positions.isEmpty() || positions.back() != position) positions.push_back(position);
  };
  for (int i = 0; i < int(_visibleProducts.size()); ++i) {
    const auto& p = _visibleProducts[size_t(i)];
    // Records where this name begins in the joined text. "Tea" and "Milk" give "tea\nmilk\n" with
    // starts 0 and 4, so a match at offset 5 belongs to the second product. The line break keeps
    // one name from running into the next.
    _visibleNameStarts.push_back(_visibleNamesLower.size());
    _visibleNamesLower += p->name.toLower();
    _visibleNamesLower += QChar(u'\n');
    for (const auto& code : p->barcodes) {
      add(_barcodeIndex, code, i);
      add(_gtinIndex, normalizeToGtin14(code), i);
      if (p->sellByWeight) add(_weightCodeIndex, code, i);
    }
  }
}

// One queue per key, made at its first use. The map's new slot starts as a null pointer and is
// filled through the reference; callers share ownership, so a queue outlives its removal from the
// map while they hold it.
std::shared_ptr<catalog::CatalogEditQueue> AppStateCatalog::_editQueueFor(const QString& key) {
  auto& queue = _editQueues[key];
  if (!queue) queue = std::make_shared<catalog::CatalogEditQueue>();
  return queue;
}

}  // namespace zelmora
