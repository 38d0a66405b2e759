#pragma once
// The catalog: sync, whole-list loads, lookups and search, marking-code checks, availability: one area of AppStateModel's members.
// AppStateModel derives from this class; members reach the rest of the state
// object through self().
//
// Lists are replaced whole by their loaders; the product caches and the
// lookup indexes are rebuilt at every replacement, so that a scan or a
// keystroke over a large menu reads an index instead of the whole list.

#include "services/catalog/catalog_reader.h"
#include "records/cloud_information.h"
#include "records/cooking_place.h"
#include "records/coupon.h"
#include "records/discount.h"
#include "records/measurement_item.h"
#include "records/modifier.h"
#include "records/preparation.h"
#include "records/product.h"
#include "records/product_category.h"
#include "records/ingredient.h"
#include "utils/task_fwd.h"

#include <QHash>
#include <QSet>
#include <QVarLengthArray>
#include <QString>

#include <map>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora {

class AppStateModel;

namespace catalog {
class CatalogRepository;
class ProductsRepository;
class ModifiersRepository;
class PreparationsRepository;
class IngredientsRepository;
class CategoriesRepository;
class CouponsRepository;
class DiscountsRepository;
class MeasurementItemsRepository;
class CookingPlacesRepository;
struct CatalogEditQueue;
}  // namespace catalog

using CategoryList = std::vector<std::shared_ptr<sales::ProductCategory>>;
using CouponList = std::vector<std::shared_ptr<sales::Coupon>>;
using CookingPlaceList = std::vector<std::shared_ptr<sales::CookingPlace>>;
using PreparationList = std::vector<std::shared_ptr<sales::Preparation>>;
using MeasurementItemList = std::vector<std::shared_ptr<sales::MeasurementItem>>;
using ModifierOptionList = std::vector<std::shared_ptr<sales::ModifierOption>>;

// The outcome of one availability edit: `ok` false when the cloud refused it
// or it failed; the switch is then back where it was and `message` says so.
struct AvailabilityEditResult {
  bool ok = false;
  QString message;
};

class AppStateCatalog : public catalog::CatalogReader {
 public:
  // Empties this area's lists and session state in place at sign-out.
  void _clearCatalogOnSignOut();

  // --- Lists and caches -------------------------------------------------
  const sales::ProductList& products() const override { return _products; }
  const CategoryList& categories() const { return _categories; }
  const sales::ModifierList& modifiers() const { return _modifiers; }
  const sales::DiscountList& discounts() const { return _discounts; }
  const CouponList& coupons() const { return _coupons; }
  const CookingPlaceList& cookingPlaces() const { return _cookingPlaces; }
  const PreparationList& preparations() const { return _preparations; }
  const MeasurementItemList& measurementItems() const { return _measurementItems; }
  const catalog::IngredientList& ingredients() const { return _ingredients; }
  const QSet<QString>& hiddenCategoryIds() const { return _hiddenCategoryIds; }
  const sales::ProductList& visibleProducts() const { return _visibleProducts; }

  void setProducts(sales::ProductList list);
  // The same for a large list from a sync step: the caches are built off the
  // UI thread and swapped in together with the list. A later direct change of
  // the products or categories wins over a publish still building; of several
  // publishes waiting, only the newest is built.
  QCoro::Task<void> publishProducts(sales::ProductList list);
  void setCategories(CategoryList list);
  void setModifiers(sales::ModifierList list);
  void setDiscounts(sales::DiscountList list);
  void setCoupons(CouponList list);
  void setCookingPlaces(CookingPlaceList list);
  void setPreparations(PreparationList list);
  void setMeasurementItems(MeasurementItemList list);
  void setIngredients(catalog::IngredientList list);

  void _rebuildProductCaches();
  bool _isProductHiddenByCategories(const sales::Product& product) const;

  // --- Product getters and searches ---------------------------------------
  // Without a signed-in staff member the cached list itself; else a new list
  // of the products whose roles hold the staff member's role.
  sales::ProductList getProducts(bool includeHidden = false) const;
  sales::ProductList getProductsBySelectedOrganization() const;
  // The products flagged `alcoholLight` (beer written off by quantity), hidden
  // ones too, in catalog order, limited by role as getProducts is.
  sales::ProductList getLightAlcoholProducts() const;
  sales::ProductList getProductsByCategory(const std::optional<QString>& categoryId) const;
  CategoryList getCategoriesByParentCategory(const std::shared_ptr<sales::ProductCategory>& parent) const;
  sales::ProductList searchProducts(const QString& text) const;
  // Whether searchProducts would find anything; without a text it stops at the first.
  bool searchFindsProducts(const QString& text) const;
  CategoryList searchCategories(const QString& text) const;
  sales::ProductList searchProductsWithRestrictedQuantity(const std::optional<QString>& organizationId,
                                                          bool restrictedQuantity, const QString& text,
                                                          bool onlyUnavailable) const;
  // One group of the stop list: searchProductsWithRestrictedQuantity's products
  // and, beside each, how many expiry lines its card shows for `organizationId`.
  // The unsearched list is kept until the products, the staff member or the
  // selected organization change: a tab that opens over 80,000 products
  // shows a screen of them, it does not walk them all again.
  struct StopListRows {
    sales::ProductList products;
    std::vector<int> expiryLines;
  };
  std::shared_ptr<const StopListRows> stopListRows(const std::optional<QString>& organizationId,
                                                   bool restrictedQuantity, const QString& text,
                                                   bool onlyUnavailable) const;
  QStringList getProductCategoryNames(const sales::Product& product) const;
  bool _productCategoryNameMatches(const sales::Product& product, const QString& text) const;
  QStringList getProductCategoryAndAncestorIds(const sales::Product& product) const;
  std::shared_ptr<sales::ProductCategory> getProductConstructorCategory(const sales::Product& product) const;
  bool isProductAvailableInThisCafe(const sales::Product& product) const;
  std::shared_ptr<sales::Product> getProductByRealId(const QString& realId) const override;
  // Item code of a weight barcode, the whole barcode, a GTIN.
  std::shared_ptr<sales::Product> getProductByBarcode(const std::optional<QString>& itemCode,
                                                      const std::optional<QString>& barcode,
                                                      const std::optional<QString>& gtin) const;
  static QString normalizeToGtin14(const QString& text);

  // --- Lookups by id --------------------------------------------------------
  std::shared_ptr<sales::ProductCategory> getCategoryById(const QString& id) const override;
  std::shared_ptr<sales::Modifier> getModifierById(const QString& realId) const override;
  std::shared_ptr<sales::Discount> getDiscountById(const QString& id) const;
  std::shared_ptr<sales::Coupon> getCouponById(const QString& id) const;
  const CookingPlaceList& getCookingPlaces() const { return _cookingPlaces; }
  std::shared_ptr<sales::CookingPlace> getCookingPlaceById(const QString& id) const;
  // Limited to the signed-in staff member's role.
  catalog::IngredientList getIngredients() const;
  std::shared_ptr<catalog::Ingredient> getIngredientById(const QString& id) const;
  std::shared_ptr<catalog::Ingredient> getIngredientByName(const QString& name) const;
  QString getIngredientNameById(const QString& id) const;
  // Every ingredient, whatever the role may see (receipt composition).
  std::shared_ptr<catalog::Ingredient> _getIngredientByIdForAnyRole(const QString& id) const override;
  std::shared_ptr<sales::Preparation> getPreparationById(const QString& id) const override;
  QString getPreparationNameById(const QString& id) const;
  const MeasurementItemList& getMeasurementItems() const { return _measurementItems; }
  std::shared_ptr<sales::MeasurementItem> getMeasurementItemById(const QString& id) const;
  QString getMeasurementItemNameById(const QString& id) const;
  std::shared_ptr<sales::MeasurementItem> getMeasurementItemByName(const std::optional<QString>& name,
                                                                   bool caseSensitive = true) const;
  std::map<QString, double> calculateRecommendedDailyIntake() const;
  // Whether a sticker printer of the terminal's organization serves one of these cooking places.
  bool _stickerPrinterServes(const QStringList& cookingPlaces) const override;

  // --- Loaders --------------------------------------------------------------
  // One check-and-load of a whole list against the cloud information.
  QCoro::Task<void> loadCategories(CloudInformation info);
  QCoro::Task<void> loadCoupons(CloudInformation info);
  QCoro::Task<void> loadDiscounts(CloudInformation info);
  QCoro::Task<void> loadMeasurementItems(CloudInformation info);
  QCoro::Task<void> loadCookingPlaces(CloudInformation info);
  // One step of an item-by-item kind (without cloud information: no compare).
  QCoro::Task<void> loadProducts(std::optional<CloudInformation> info);
  QCoro::Task<void> loadModifiers(std::optional<CloudInformation> info);
  QCoro::Task<void> loadPreparations(std::optional<CloudInformation> info);
  QCoro::Task<void> loadIngredients(std::optional<CloudInformation> info);
  // Empties the four item-by-item kinds, in memory and in the store.
  QCoro::Task<void> resetCatalogs();
  // The stored copy of every catalog list still empty in memory: a pass
  // that cannot take the lists from the cloud (no answer, operations still
  // queued) leaves the till its menu from the last run.
  QCoro::Task<void> publishStoredListsWhereEmpty();
  // Delete the kind's stored hash, so that its next run asks the cloud.
  QCoro::Task<void> setProductsHash();
  QCoro::Task<void> setModifiersHash();
  QCoro::Task<void> setPreparationsHash();
  QCoro::Task<void> setIngredientsHash();
  // The whole-list hashes (none deletes).
  QCoro::Task<void> setCategoriesHash(std::optional<QString> hash);
  QCoro::Task<void> setCouponsHash(std::optional<QString> hash);
  QCoro::Task<void> setDiscountsHash(std::optional<QString> hash);
  QCoro::Task<void> setMeasurementItemsHash(std::optional<QString> hash);
  QCoro::Task<void> setCookingPlacesHash(std::optional<QString> hash);

  catalog::CatalogRepository& catalogRepository() { return *_catalogRepository; }
  // The catalog generation other areas compare across their waits.
  qint64 catalogGeneration() const;
  catalog::ProductsRepository& productsRepository();
  catalog::ModifiersRepository& modifiersRepository();
  catalog::PreparationsRepository& preparationsRepository();
  catalog::IngredientsRepository& ingredientsRepository();
  catalog::CategoriesRepository& categoriesRepository() { return *_categoriesRepository; }
  catalog::CouponsRepository& couponsRepository() { return *_couponsRepository; }
  catalog::DiscountsRepository& discountsRepository() { return *_discountsRepository; }
  catalog::MeasurementItemsRepository& measurementItemsRepository() { return *_measurementItemsRepository; }
  catalog::CookingPlacesRepository& cookingPlacesRepository() { return *_cookingPlacesRepository; }

  // --- Availability ---------------------------------------------------------
  ModifierOptionList searchModifierOptionsForAvailability(const sales::Modifier& group,
                                                          const std::optional<QString>& organizationId,
                                                          const QString& text, bool onlyUnavailable) const;
  sales::ModifierList searchModifiersForAvailability(const std::optional<QString>& organizationId,
                                                     const QString& text, bool onlyUnavailable) const;
  // Switches a product (or an option of a group) on or off in one
  // organization: the in-memory value changes at once and the sync passes
  // hold back; the edit is sent after the earlier edits of the same item.
  // A refused or failed edit puts the value back (unless a later edit
  // changed it meanwhile) and answers the message to show.
  QCoro::Task<AvailabilityEditResult> setProductAvailability(std::shared_ptr<sales::Product> product,
                                                             QString organizationId, bool value);
  QCoro::Task<AvailabilityEditResult> setModifierOptionAvailability(std::shared_ptr<sales::Modifier> group,
                                                                    std::shared_ptr<sales::ModifierOption> option,
                                                                    QString organizationId, bool value);

 protected:
  AppStateCatalog();
  ~AppStateCatalog();
  AppStateCatalog(const AppStateCatalog&) = delete;
  AppStateCatalog& operator=(const AppStateCatalog&) = delete;

  AppStateModel& self();
  const AppStateModel& self() const;

 private:
  sales::ProductList _filterByRole(const sales::ProductList& list) const;
  // True when the ids are not empty and every one is a hidden category.
  static bool _areAllHidden(const QSet<QString>& hidden, const QStringList& categoryIds);
  bool _areAllHidden(const QStringList& categoryIds) const { return _areAllHidden(_hiddenCategoryIds, categoryIds); }
  std::shared_ptr<catalog::CatalogEditQueue> _editQueueFor(const QString& key);

  template <typename Run>
  QCoro::Task<void> _runKindStep(QString kind, QString jobName, std::optional<CloudInformation> info, Run run);

  sales::ProductList _products;
  CategoryList _categories;
  sales::ModifierList _modifiers;
  sales::DiscountList _discounts;
  CouponList _coupons;
  CookingPlaceList _cookingPlaces;
  PreparationList _preparations;
  MeasurementItemList _measurementItems;
  catalog::IngredientList _ingredients;

  QSet<QString> _hiddenCategoryIds;
  sales::ProductList _visibleProducts;
  QHash<QString, sales::ProductList> _productsByCategory;
  sales::ProductList _productsWithoutCategory;

  // Everything derived from the product list and the hidden categories.
  struct ProductCaches;
  static std::shared_ptr<ProductCaches> _buildProductCaches(const sales::ProductList& products,
                                                            const QSet<QString>& hidden);
  // Swaps the caches in; what they replace is left in `caches`.
  void _swapProductCaches(ProductCaches& caches);
  // Raised by every direct change of the products or categories: a publish
  // still building when one happens is dropped.
  quint64 _productsGeneration = 0;
  // Publishes in the order they began; the cache queue builds only the newest
  // one waiting, and an older build never replaces a newer one.
  quint64 _publishCount = 0;
  quint64 _appliedPublish = 0;
  std::shared_ptr<std::atomic<quint64>> _newestPublish = std::make_shared<std::atomic<quint64>>(0);
  // The list of the newest publish still building, applied by any change made meanwhile.
  std::optional<sales::ProductList> _publishingProducts;

  // Indexes over the lists.
  QString _visibleNamesLower;            // lower-cased names, each followed by a separator
  std::vector<qsizetype> _visibleNameStarts;  // start of each visible product's name
  std::vector<int> _visibleByName;  // visible positions in name order, equal names in list order
  // Visible positions in increasing order; nearly always one.
  using ProductPositions = QVarLengthArray<int, 1>;
  QHash<QString, ProductPositions> _barcodeIndex;     // exact barcode
  QHash<QString, ProductPositions> _gtinIndex;        // normalized barcode
  QHash<QString, ProductPositions> _weightCodeIndex;  // barcode of a by-weight product
  QHash<QString, std::shared_ptr<sales::Product>> _productByRealId;  // first match over all products
  QHash<QString, std::shared_ptr<sales::ProductCategory>> _categoryById;  // last match
  // The visible positions the stop list lists, in name order.
  std::vector<int> _stopListPositions(const std::optional<QString>& organizationId, bool restrictedQuantity,
                                      const QString& text, bool onlyUnavailable) const;
  // Unsearched stop-list groups and expiry line counts by visible position, for
  // the visible products as they are; emptied whenever those change.
  struct StopListEntry {
    QString selectedOrganizationId;
    std::optional<QString> roleId;
    std::optional<QString> organizationId;
    bool restrictedQuantity = false;
    std::shared_ptr<const StopListRows> rows;
  };
  mutable std::vector<StopListEntry> _stopListKept;
  mutable std::map<QString, std::vector<int>> _expiryLinesByOrganization;
  QHash<QString, std::shared_ptr<sales::Modifier>> _modifierByRealId;     // last match

  std::unique_ptr<catalog::CatalogRepository> _catalogRepository;
  std::unique_ptr<catalog::CategoriesRepository> _categoriesRepository;
  std::unique_ptr<catalog::CookingPlacesRepository> _cookingPlacesRepository;
  std::unique_ptr<catalog::DiscountsRepository> _discountsRepository;
  std::unique_ptr<catalog::CouponsRepository> _couponsRepository;
  std::unique_ptr<catalog::MeasurementItemsRepository> _measurementItemsRepository;
  std::unique_ptr<catalog::ProductsRepository> _productsRepository;
  std::unique_ptr<catalog::ModifiersRepository> _modifiersRepository;
  std::unique_ptr<catalog::PreparationsRepository> _preparationsRepository;
  std::unique_ptr<catalog::IngredientsRepository> _ingredientsRepository;
  std::map<QString, std::shared_ptr<catalog::CatalogEditQueue>> _editQueues;
};

}  // namespace zelmora
