#pragma once
// The quick-order menu: the left pane of the orders page. It shows the menu
// (the categories row with the search field, the phone's show-check button
// and the product grid) or, while a product or line is selected, the product
// selector in its place, and turns the selector's result into a check change.

#include "components/screen.h"
#include "keyboard/keyboard_fwd.h"
#include "records/sales_fwd.h"
#include "screens/order_menu/order_menu_rules.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;
class QHBoxLayout;

namespace zelmora::ui {

class CategoriesAndProductsGrid;
class ProductDetailsSelectionWidget;
struct ProductSelectionAction;

struct QuickOrderMenuInputs {
  // Preorder setting: the reservation's check, its organization and type.
  std::shared_ptr<sales::Check> preorderCheck;
  std::optional<QString> preorderOrganizationId;
  std::optional<QString> reservationType;
  // The page's selected serving and guest (preorder setting).
  std::function<std::optional<double>()> selectedServing;
  std::function<std::optional<double>()> selectedGuest;
  // The phone's show-check button.
  std::function<void()> showCheck;
  // The selected product or line changed (the page hands the line id to the editor).
  std::function<void()> onSelectionChanged;
  // The preorder check changed in memory.
  std::function<void()> onPreorderChanged;
};

class QuickOrderMenu final : public Screen {
  Q_OBJECT

 public:
  using CheckPtr = std::shared_ptr<sales::Check>;
  using ProductPtr = std::shared_ptr<sales::Product>;
  using CategoryPtr = std::shared_ptr<sales::ProductCategory>;

  QuickOrderMenu(AppStateModel& model, QuickOrderMenuInputs inputs, QWidget* parent = nullptr);
  ~QuickOrderMenu() override;

  bool isPreorder() const { return bool(_inputs.preorderCheck); }
  const order_menu::MenuPosition& position() const { return _position; }
  const QString& searchText() const { return _searchText; }
  const ProductPtr& selectedProduct() const { return _selectedProduct; }
  const std::optional<QString>& selectedLineId() const { return _selectedLineId; }
  CategoriesAndProductsGrid* grid() const { return _grid; }
  ProductDetailsSelectionWidget* selector() const;
  keyboard::VirtualKeyboardTextField* searchField() const { return _search; }
  QPushButton* menuButton() const { return _menuButton; }
  QPushButton* categoryButton() const { return _categoryButton; }
  QPushButton* subcategoryButton() const { return _subcategoryButton; }
  QPushButton* showCheckButton() const { return _showCheck; }

  // The search field's text as typed (the field's change).
  void setSearchText(const QString& text);
  // Empties the search and returns to the top level (the check editor calls it too).
  void resetSearchAndCategories();
  // A product from a tile, the camera scan sheet or the scanner handling.
  void pickProduct(ProductPtr product, std::optional<QString> barcode = std::nullopt, bool startCheckMark = false);
  // A line picked in the check editor (neither: the selection is cleared).
  void pickLine(std::optional<QString> uniqueIdInCheck, ProductPtr line);
  void clearSelection();
  // A tap on a button of the categories row (none: МЕНЮ).
  void tapCategoryButton(const CategoryPtr& category);
  // The selector's result.
  QCoro::Task<void> handleSelectorAction(ProductSelectionAction result);

 protected:
  void rebuild() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _buildMenuScreen();
  void _buildCategoriesRow();
  void _buildSearch();
  QPushButton* _buildCategoryTopButton(const char* name);
  void _refreshRow();
  void _refreshGrid();
  void _showSelector();
  void _setSelection(ProductPtr product, std::optional<QString> lineId);
  void _positionChanged(order_menu::MenuPosition position);
  void _emptySearchField();
  bool _wideLayout() const;
  bool _phone() const;
  // The home setting's guard: the text to show, or none.
  std::optional<QString> _guardText(const sales::Check& check) const;
  QCoro::Task<void> _handleHome(ProductSelectionAction result);
  QCoro::Task<void> _handlePreorder(ProductSelectionAction result);
  QCoro::Task<void> _handOverScannedBarcode(QString barcode);

  AppStateModel& _model;
  QuickOrderMenuInputs _inputs;
  order_menu::MenuPosition _position;
  QString _searchText;
  ProductPtr _selectedProduct;
  std::optional<QString> _selectedLineId;

  QStackedLayout* _stack = nullptr;
  QWidget* _menuScreen = nullptr;
  QWidget* _row = nullptr;
  QHBoxLayout* _rowLayout = nullptr;
  QPushButton* _menuButton = nullptr;
  QPushButton* _categoryButton = nullptr;
  QPushButton* _subcategoryButton = nullptr;
  keyboard::KeyboardTextController* _searchController = nullptr;
  keyboard::VirtualKeyboardTextField* _search = nullptr;
  QLabel* _searchIcon = nullptr;
  QPushButton* _showCheck = nullptr;
  CategoriesAndProductsGrid* _grid = nullptr;
  QWidget* _selectorHost = nullptr;
  QPointer<ProductDetailsSelectionWidget> _selector;
  bool _wideBuilt = false;
};

}  // namespace zelmora::ui
