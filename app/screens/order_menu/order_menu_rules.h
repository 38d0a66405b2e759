#pragma once
// The quick-order menu's rules without widgets: the menu position and how the
// grid's and the buttons' taps move it, what the grid shows, the tile price
// text and the phone's show-check title.

#include "records/sales_fwd.h"
#include "state/app_state_model_fwd.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::ui::order_menu {

using CategoryPtr = std::shared_ptr<sales::ProductCategory>;
using ProductPtr = std::shared_ptr<sales::Product>;

// Category: a top-level category or the subcategory's parent; subcategory: a nested one.
struct MenuPosition {
  CategoryPtr category;
  CategoryPtr subcategory;
  bool operator==(const MenuPosition&) const = default;
};

// The grid's back swipe: one step up.
MenuPosition afterBack(MenuPosition position);
// A category tile: a top-level one becomes the category (the subcategory
// stays); a nested one the subcategory, with its parent (looked up by id,
// none when unknown) as the category.
MenuPosition afterCategoryTile(MenuPosition position, const CategoryPtr& picked,
                               const std::function<CategoryPtr(const QString&)>& categoryById);
// A button of the categories row (none: the МЕНЮ button).
MenuPosition afterCategoryButton(MenuPosition position, const CategoryPtr& tapped);

// What the grid shows: categories, then products, then (home setting only)
// the barcode tile; nothing at all when neither is left.
struct GridContent {
  std::vector<CategoryPtr> categories;
  std::vector<ProductPtr> products;
  bool barcodeTile = false;
  int tileCount() const { return int(categories.size() + products.size()) + (barcodeTile ? 1 : 0); }
  bool operator==(const GridContent&) const = default;
};
GridContent gridContent(const AppStateModel& model, const QString& searchText, const MenuPosition& position,
                        bool preorder);

// A catalog number as it comes: whole without decimals, else with its decimals.
QString catalogNumberText(double value);
// The tile's price: the organization's entry, else `price`, else 0, then " " and the sign.
QString productPriceText(const sales::Product& product, const std::optional<QString>& organizationId,
                         const QString& currencySign);

// The phone button's title before translation: none = home setting, else the reservation's type.
QString showCheckTitle(const std::optional<QString>& reservationType);

}  // namespace zelmora::ui::order_menu
