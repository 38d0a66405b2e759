// The catalog lists, their caches and indexes, and the cross-area reads.
#include "state/catalog/app_state_model_catalog.h"

#include "state/app_state_model.h"
#include "services/catalog/catalog_list_repositories.h"
#include "services/catalog/catalog_order.h"
#include "services/catalog/catalog_repository.h"
#include "services/catalog/ingredients_repository.h"
#include "services/catalog/modifiers_repository.h"
#include "services/catalog/preparations_repository.h"
#include "services/catalog/products_repository.h"
#include "services/catalog/catalog_edit_queue.h"
#include "services/store/serial_queue.h"

#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace zelmora {

// The cast is unchecked: it holds only because this object is the base part of an AppStateModel.
// The derived part does not exist yet while this class's constructor runs, so self() must not be
// used there.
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

// Defaulted in this file because the unique_ptr members need the complete repository types to
// delete them.
AppStateCatalog::~AppStateCatalog() = default;

// The sync passes note this number before they wait and compare it afterwards; a different number
// ends the pass early.
qint64 AppStateCatalog::catalogGeneration() const { return _catalogRepository->generation(); }

// Built at the first call and kept. It receives the _catalogRepository made in the constructor, so
// the lazily built repositories here all work on one shared catalog repository.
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

// setProducts runs first because it also raises the generation and drops _publishingProducts. A
// background build still under way is then discarded on its return and cannot bring products back
// after the sign-out.
void AppStateCatalog::_clearCatalogOnSignOut() {
  // The lists are emptied in place; the hidden category ids stay until the
  // next setCategories, as the caches do.
  setProducts({});
  // Cleared directly, since setCategories would also empty _hiddenCategoryIds and build the
  // product caches a second time.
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
  // This drops only the map's references. A caller still holding a queue keeps it alive, while the
  // next _editQueueFor for that key makes a new one.
  _editQueues.clear();
}

// --- The terminal's sticker printers ------------------------------------------

bool AppStateCatalog::_stickerPrinterServes(const QStringList& cookingPlaces) const {
  if (cookingPlaces.isEmpty()) return false;
  const std::optional<QString> organizationId = self().getTerminalOrganization();
  // One shared cooking place on one sticker printer of the terminal's organization is enough. Null
  // entries are skipped, and without a terminal organization a device that names one does not
  // match.
  for (const auto& device : self().devices()) {
    if (!device || device->type != u"STICKER_PRINTER" || device->organizationId != organizationId) continue;
    for (const auto& place : device->cookingPlaces)
      if (cookingPlaces.contains(place)) return true;
  }
  return false;
}

// --- Setters, caches and indexes ---------------------------------------------

struct AppStateCatalog::ProductCaches {
  // Holds hidden products too, unlike the lists and indexes below, which cover visible ones only.
  QHash<QString, std::shared_ptr<sales::Product>> productByRealId;
  sales::ProductList visibleProducts;
  QHash<QString, sales::ProductList> productsByCategory;
  sales::ProductList productsWithoutCategory;
  // Visible names in lower case, each followed by a newline. "Tea" and "Cola" give "tea\ncola\n"
  // with the starts 0 and 4, so an offset in the text leads back to a position in visibleProducts.
  QString visibleNamesLower;
  std::vector<qsizetype> visibleNameStarts;
  // Positions in visibleProducts ordered by name; the products themselves are not copied.
  std::vector<int> visibleByName;
  // The three code indexes also store positions in visibleProducts, so they are valid only with
  // the list of the same build.
  QHash<QString, ProductPositions> barcodeIndex;
  QHash<QString, ProductPositions> gtinIndex;
  QHash<QString, ProductPositions> weightCodeIndex;
};

namespace {
// Large product lists get their caches built, and the replaced ones freed,
// off the UI thread, one job at a time.
constexpr size_t backgroundCacheProducts = 2000;
store::SerialQueue& cacheQueue() {
  static const std::shared_ptr<store::SerialQueue> queue = store::SerialQueue::create();
  return *queue;
}
}  // namespace

// Applies the list at once on the calling thread. The raised generation makes publishProducts
// discard a build it is waiting for, and the reset keeps a later setCategories from restoring that
// older list.
void AppStateCatalog::setProducts(sales::ProductList list) {
  ++_productsGeneration;
  _publishingProducts.reset();
  _products = std::move(list);
  _rebuildProductCaches();
}

// A list of 1999 products is applied directly; from 2000 on the caches are built on the queue, and
// the previous products and caches stay in use until the result is swapped in.
QCoro::Task<void> AppStateCatalog::publishProducts(sales::ProductList list) {
  if (list.size() < backgroundCacheProducts) {
    setProducts(std::move(list));
    co_return;
  }
  // The state object may be destroyed during the wait, so no member may be touched afterwards
  // before this pointer is checked.
  QPointer<AppStateModel> guard(&self());
  // Read but not raised: overlapping publishes share a generation and are ordered by their publish
  // number instead.
  const quint64 generation = _productsGeneration;
  const quint64 publish = ++_publishCount;
  _newestPublish->store(publish);
  // Kept so that setCategories can apply this list itself when it invalidates the build.
  _publishingProducts = list;
  // The job works on copies and never reads members from the queue's thread. If the hidden set
  // changes meanwhile, the generation changes too and the result is dropped.
  const QSet<QString> hidden = _hiddenCategoryIds;
  auto building = store::runOnQueue(cacheQueue(), QCoreApplication::instance(),
                                    [list, hidden, newest = _newestPublish, publish]() -> std::shared_ptr<ProductCaches> {
                                      // A newer publish waits behind this one: only that one is built.
                                      if (newest->load() != publish) return nullptr;
                                      return _buildProductCaches(list, hidden);
                                    });
  std::shared_ptr<ProductCaches> caches = co_await std::move(building);
  // A direct change made meanwhile has applied this list or a newer one.
  if (!guard || !caches || generation != _productsGeneration || publish < _appliedPublish) co_return;
  _appliedPublish = publish;
  // If publish 6 is already waiting when 5 is applied, _publishingProducts must go on holding the
  // list of 6.
  if (publish == _publishCount) _publishingProducts.reset();
  _products = std::move(list);
  _swapProductCaches(*caches);
  // After the swap this object holds the replaced caches, so their products are released on the
  // queue and not here.
  cacheQueue().post([old = std::move(caches)]() mutable { old.reset(); });
}

void AppStateCatalog::setCategories(CategoryList list) {
  _categories = std::move(list);
  // A build under way used the old hidden categories, so its result must not be applied.
  ++_productsGeneration;
  // That build will be discarded, so its product list is taken over here, before the rebuild
  // below; otherwise the newest products would be lost.
  if (_publishingProducts) _products = *std::exchange(_publishingProducts, std::nullopt);
  _hiddenCategoryIds.clear();
  _categoryById.clear();
  for (const auto& c : _categories) {
    // A category without an id stays in the list but cannot be looked up or hide products.
    if (!c->id) continue;
    _categoryById.insert(*c->id, c);  // the last one wins
    if (c->hidden) _hiddenCategoryIds.insert(*c->id);
  }
  _rebuildProductCaches();
}

void AppStateCatalog::setModifiers(sales::ModifierList list) {
  _modifiers = std::move(list);
  _modifierByRealId.clear();
  // With a repeated realId the last modifier wins, whereas the product index keeps the first.
  for (const auto& m : _modifiers) _modifierByRealId.insert(m->realId, m);
}

// These lists have no index or cache built from them here, so replacing the list is enough.
void AppStateCatalog::setDiscounts(sales::DiscountList list) { _discounts = std::move(list); }
void AppStateCatalog::setCoupons(CouponList list) { _coupons = std::move(list); }
void AppStateCatalog::setCookingPlaces(CookingPlaceList list) { _cookingPlaces = std::move(list); }
void AppStateCatalog::setPreparations(PreparationList list) { _preparations = std::move(list); }
void AppStateCatalog::setMeasurementItems(MeasurementItemList list) { _measurementItems = std::move(list); }
void AppStateCatalog::setIngredients(catalog::IngredientList list) { _ingredients = std::move(list); }

bool AppStateCatalog::_isProductHiddenByCategories(const sales::Product& product) const {
  return _areAllHidden(product.categoryIds());
}

void AppStateCatalog::_rebuildProductCaches() {
  std::shared_ptr<ProductCaches> caches = _buildProductCaches(_products, _hiddenCategoryIds);
  _swapProductCaches(*caches);
}

// Exchanges the contents, leaving the old caches in the argument for the caller to release where
// it suits.
void AppStateCatalog::_swapProductCaches(ProductCaches& c) {
  // Both are emptied at each swap, so entries filled under the previous products do not outlast
  // them.
  _stopListKept.clear();
  _expiryLinesByOrganization.clear();
  std::swap(_productByRealId, c.productByRealId);
  std::swap(_visibleProducts, c.visibleProducts);
  std::swap(_productsByCategory, c.productsByCategory);
  std::swap(_productsWithoutCategory, c.productsWithoutCategory);
  std::swap(_visibleNamesLower, c.visibleNamesLower);
  std::swap(_visibleNameStarts, c.visibleNameStarts);
  std::swap(_visibleByName, c.visibleByName);
  std::swap(_barcodeIndex, c.barcodeIndex);
  std::swap(_gtinIndex, c.gtinIndex);
  std::swap(_weightCodeIndex, c.weightCodeIndex);
}

// True only if every category is hidden: ids A and B with only A hidden give false. A product
// without categories is never hidden by this rule.
bool AppStateCatalog::_areAllHidden(const QSet<QString>& hidden, const QStringList& categoryIds) {
  if (categoryIds.isEmpty() || hidden.isEmpty()) return false;
  for (const auto& id : categoryIds)
    if (!hidden.contains(id)) return false;
  return true;
}

// Works from its arguments alone and touches no members, which lets publishProducts run it on the
// queue.
std::shared_ptr<AppStateCatalog::ProductCaches> AppStateCatalog::_buildProductCaches(
    const sales::ProductList& products, const QSet<QString>& hidden) {
  auto out = std::make_shared<ProductCaches>();
  ProductCaches& c = *out;
  c.productByRealId.reserve(qsizetype(products.size()));
  for (const auto& p : products)
    if (p->realId && !c.productByRealId.contains(*p->realId)) c.productByRealId.insert(*p->realId, p);

  // Each product's category ids are taken once: they decide its visibility
  // and its category lists.
  struct Visible {
    std::shared_ptr<sales::Product> product;
    QStringList categoryIds;
  };
  std::vector<Visible> visible;
  visible.reserve(products.size());
  for (const auto& p : products) {
    if (p->hidden == true) continue;
    QStringList ids = p->categoryIds();
    if (_areAllHidden(hidden, ids)) continue;
    visible.push_back({p, std::move(ids)});
  }
  // Sorting before the lists are filled gives the category lists and index positions the same
  // order. Ties keep their incoming order.
  std::stable_sort(visible.begin(), visible.end(), [](const Visible& a, const Visible& b) {
    return catalog::kassaLess(a.product->orderInKassa, a.product->name, b.product->orderInKassa, b.product->name);
  });
  c.visibleProducts.reserve(visible.size());
  for (const Visible& v : visible) {
    c.visibleProducts.push_back(v.product);
    if (v.categoryIds.isEmpty()) {
      c.productsWithoutCategory.push_back(v.product);
      continue;
    }
    // A product in hidden A and visible B is listed under B only.
    for (const auto& id : v.categoryIds)
      if (!hidden.contains(id)) c.productsByCategory[id].push_back(v.product);
  }

  c.visibleNameStarts.reserve(c.visibleProducts.size());
  qsizetype total = 0;
  // The extra one is the newline. The total only reserves space, as lower-casing can change a
  // name's length.
  for (const auto& p : c.visibleProducts) total += p->name.size() + 1;
  c.visibleNamesLower.reserve(total);
  c.barcodeIndex.reserve(qsizetype(c.visibleProducts.size()));
  c.gtinIndex.reserve(qsizetype(c.visibleProducts.size()));
  // Positions arrive in ascending order, so comparing with the last one is enough to prevent
  // repeats, for instance when two barcodes of one product normalize to the same GTIN.
  auto add = [](QHash<QString, ProductPositions>& index, const QString& key, int position) {
    auto& positions = index[key];
    if (positions.isEmpty() || positions.back() != position) positions.push_back(position);
  };
  for (int i = 0; i < int(c.visibleProducts.size()); ++i) {
    const auto& p = c.visibleProducts[size_t(i)];
    // Taken before the name is appended, so it is the offset of the name's first character.
    c.visibleNameStarts.push_back(c.visibleNamesLower.size());
    c.visibleNamesLower += p->name.toLower();
    c.visibleNamesLower += QChar(u'\n');
    for (const auto& code : p->barcodes) {
      add(c.barcodeIndex, code, i);
      add(c.gtinIndex, normalizeToGtin14(code), i);
      if (p->sellByWeight) add(c.weightCodeIndex, code, i);
    }
  }
  c.visibleByName.resize(c.visibleProducts.size());
  // Starts as 0, 1, 2 and so on, then is sorted by the names behind the positions: "Tea" at 0 and
  // "Cola" at 1 become 1, 0. Unlike the search text, this comparison uses the names in their
  // original case.
  for (int i = 0; i < int(c.visibleByName.size()); ++i) c.visibleByName[size_t(i)] = i;
  std::stable_sort(c.visibleByName.begin(), c.visibleByName.end(), [&c](int a, int b) {
    return c.visibleProducts[size_t(a)]->name < c.visibleProducts[size_t(b)]->name;
  });
  return out;
}

// The same key yields the same queue until sign-out clears the map. Returning a shared_ptr lets a
// caller keep using its queue after that.
std::shared_ptr<catalog::CatalogEditQueue> AppStateCatalog::_editQueueFor(const QString& key) {
  auto& queue = _editQueues[key];
  if (!queue) queue = std::make_shared<catalog::CatalogEditQueue>();
  return queue;
}

}  // namespace zelmora
