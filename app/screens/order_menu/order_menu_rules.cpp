/*
 * Moves the position in a two-level catalog, picks the tiles shown there or for a search, and
 * formats prices and the check title. The position functions change a copy and return it, so a
 * caller must store the result. The grid reads the deepest level set in that position, unless
 * search text overrides it.
 */
#include "screens/order_menu/order_menu_rules.h"

#include "records/product.h"
#include "records/product_category.h"
#include "state/app_state_model.h"


#include <cmath>

namespace zelmora::ui::order_menu {

// Goes up one level per call; with neither level set, the position comes back unchanged.
MenuPosition afterBack(MenuPosition position) {
  if (position.subcategory) position.subcategory.reset();
  else position.category.reset();
  return position;
}

MenuPosition afterCategoryTile(MenuPosition position, const CategoryPtr& picked,
                               const std::function<CategoryPtr(const QString&)>& categoryById) {
  if (!picked) return position;
  if (!picked->parentCategoryId) {
    position.category = picked;
  } else {
    position.subcategory = picked;
    // A tile found by search can belong to another category, so the parent is looked up again.
    position.category = categoryById ? categoryById(*picked->parentCategoryId) : nullptr;
  }
  return position;
}

// Null clears both levels, and a top-level category drops the subcategory.
MenuPosition afterCategoryButton(MenuPosition position, const CategoryPtr& tapped) {
  if (!tapped) return {};
  if (!tapped->parentCategoryId) return {tapped, nullptr};
  position.subcategory = tapped;
  return position;
}

GridContent gridContent(const AppStateModel& model, const QString& searchText, const MenuPosition& position,
                        bool preorder) {
  GridContent content;
  std::vector<CategoryPtr> categories;
  if (!searchText.isEmpty()) {
    categories = model.searchCategories(searchText);
    content.products = model.searchProducts(searchText);
  } else {
    const CategoryPtr& at = position.subcategory ? position.subcategory : position.category;
    categories = model.getCategoriesByParentCategory(at);
    content.products = model.getProductsByCategory(at ? at->id : std::nullopt);
  }
  content.categories.reserve(categories.size());
  for (auto& c : categories)
    if (c && !c->hidden) content.categories.push_back(std::move(c));
  // Counts only the categories left after the filter: hidden ones alone give no barcode tile.
  content.barcodeTile = !preorder && (!content.categories.empty() || !content.products.empty());
  return content;
}

QString catalogNumberText(double value) {
  if (!std::isfinite(value)) return QStringLiteral("0");
  // Below 9.0e15 a whole double converts to qint64 exactly, so 250.0 gives "250" and never an
  // exponent.
  if (std::trunc(value) == value && std::fabs(value) < 9.0e15) return QString::number(qint64(value));
  return QString::number(value, 'g', 15);
}

QString productPriceText(const sales::Product& product, const std::optional<QString>& organizationId,
                         const QString& currencySign) {
  QString number;
  const std::optional<sales::Number>* entry =
      organizationId && product.pricesPerOrganization ? product.pricesPerOrganization->find(*organizationId) : nullptr;
  // An entry without a value falls through to the general price, while an entry of 0 is used.
  if (entry && *entry) number = catalogNumberText((*entry)->toDouble());
  else if (product.price) number = catalogNumberText(product.price->toDouble());
  else number = QStringLiteral("0");
  return number + u' ' + currencySign;
}

QString showCheckTitle(const std::optional<QString>& reservationType) {
  if (!reservationType) return QStringLiteral("ПОКАЗАТЬ ЧЕК");
  if (*reservationType == u"order") return QStringLiteral("ПОКАЗАТЬ ЗАКАЗ");
  return QStringLiteral("ПОКАЗАТЬ БРОНЬ");
}

}  // namespace zelmora::ui::order_menu
