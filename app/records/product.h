#pragma once
// A catalog item as the cloud sends it and a line of a guest check in one
// record: a line is a copy of the catalog item with the line fields filled in.

#include "records/checked_km_code.h"
#include "records/discount.h"
#include "records/gift_certificate_purchase.h"
#include "records/kcal_details.h"
#include "records/modifier.h"
#include "records/record_types.h"
#include "utils/json.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::sales {

// Every field of a product but the three lists a deep copy rebuilds.
struct ProductFields {
  QString id;  // "_id"
  QString name;
  std::optional<QString> article;
  QStringList barcodes;
  std::optional<QString> category;
  QStringList categories;
  std::optional<QString> categoryNameForPrinting;
  QStringList cookingPlaces;
  std::optional<QString> description;
  std::optional<QString> fullDescription;
  // The five per-organization maps, kcalDetails and giftCertificatePurchase
  // are shared between a catalog item and the lines copied from it.
  JsonPtr availableMap;  // organization id → value; on sale where exactly true
  bool restrictedQuantity = false;
  JsonPtr quantityAvailableMap;
  JsonPtr expiryBatchesPerOrganization;
  std::optional<Number> price;
  std::optional<Number> priceWithDiscounts;
  std::shared_ptr<NumberMap> costsPerOrganization = std::make_shared<NumberMap>();
  std::shared_ptr<NumberMap> pricesPerOrganization = std::make_shared<NumberMap>();
  std::optional<Number> quantity;  // set through setQuantity
  std::vector<std::shared_ptr<CheckedKmCode>> kmCodesObjects;
  QStringList kmCodes;
  bool ignoreMarkCheckError = false;
  std::optional<QString> imageLink;
  QStringList tags;
  std::optional<Number> kcalTotal;
  std::optional<Number> weight;
  std::shared_ptr<KcalDetails> kcalDetails;
  std::vector<std::optional<QString>> modifiersAvailable;
  std::optional<bool> hidden;
  std::optional<bool> preorder;
  std::optional<Number> preorderHours;
  bool cannotBeOrderedInDelivery = false;
  bool discountsNotApplicable = false;
  QStringList canMakeUpsales;
  std::optional<QString> constructorId;
  std::optional<QString> realId;
  std::optional<QString> uniqueIdInCheck;
  bool alcohol = false;
  bool alcoholLight = false;
  bool alcoholKran = false;
  QStringList organizations;
  QStringList roles;
  std::optional<Number> cookingTime;
  std::optional<Number> cookingTimeMultiplier;
  bool needCheckMark = false;
  bool checkMarkByGtin = false;
  bool sellByWeight = false;
  bool sellByParts = false;
  std::optional<Number> orderInKassa;
  std::optional<QString> fiscPrefix;
  // Recipe rows as read (a list). Copies of a line share them: nothing
  // changes rows in place, a new list replaces the old one.
  ConstJsonPtr ingredients;
  ConstJsonPtr preparations;
  bool selected = false;
  Number selectedQuantity = 0;
  std::shared_ptr<Discount> appliedDiscount;
  std::optional<QString> productComments;
  bool giftCertificate = false;
  std::shared_ptr<GiftCertificatePurchase> giftCertificatePurchase;
  std::optional<QString> recipe;
  std::optional<QString> recipeComments;
  bool sentToKitchen = false;
  std::optional<Number> consumeUntil;
  std::optional<QString> holdingTemperature;
  std::optional<QString> businessUnitId;
  std::optional<Number> servingNumber;
  std::optional<Number> tablePersonNumber;
  std::optional<Number> fiscalGroupNumber;
  std::optional<Number> fiscalReturnAmount;
  std::optional<Number> fiscalReturnQuantity;

  ProductFields();
};

class Product : public ProductFields {
  struct ListsLeftOut {
    explicit ListsLeftOut() = default;
  };
  std::shared_ptr<Product> copied(bool ownAvailableDiscounts) const;

 public:
  DiscountList discountsAvailable;
  ModifierList modifiers;
  std::optional<DiscountList> appliedDiscounts;

  Product() = default;
  // The fields without the lists, for makeCopy, which fills them itself.
  Product(ListsLeftOut, const ProductFields& fields) : ProductFields(fields) {}
  static std::shared_ptr<Product> fromJson(const Json& json, const QString& id);
  Json toJson() const;
  // An independent copy: groups, discounts and lists are new; the shared maps,
  // kcalDetails, giftCertificatePurchase and the marking-code objects are not.
  std::shared_ptr<Product> makeCopy() const;
  // As makeCopy, but the copy lists this line's available-discount records
  // themselves: for re-priced lines, as pricing never changes those in place.
  std::shared_ptr<Product> makeRepricingCopy() const;

  // A whole real (2.0) is stored as the integer 2; anything else unchanged.
  void setQuantity(const std::optional<Number>& value);
  double quantityValue() const { return quantity ? quantity->toDouble() : 0.0; }

  QStringList categoryIds() const;
  bool isGiftCertificate() const { return giftCertificate || giftCertificatePurchase != nullptr; }
  bool hasCompleteMarkingCodes() const;
  bool isAvailableIn(const QString& organizationId) const;
  // The unit price in an organization: its own number, else price.
  std::optional<double> priceIn(const QString& organizationId) const;
  Json toItemMap() const;
  QString toString() const;
};

using ProductList = std::vector<std::shared_ptr<Product>>;

}  // namespace zelmora::sales
