/*
 * Runs the quick-order menu as a stack of two pages: the menu with its category row, search field
 * and grid, and a host for the product selector. Taps and search text change _position and
 * _searchText, which are then pushed into the row and the grid. Picking a product or a line stores
 * a copy in _selectedProduct, and whether that is set decides which page is on top. The selector's
 * result comes back through handleSelectorAction, which writes to the model's current check or, in
 * the preorder setting, to the check given in the inputs, and then closes the selection.
 */
#include "screens/order_menu/quick_order_menu.h"

#include "components/device_mode.h"
#include "components/dialog_manager.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/check.h"
#include "records/product.h"
#include "records/product_category.h"
#include "screens/order_menu/categories_and_products_grid.h"
#include "screens/order_menu/order_menu_theme.h"
#include "screens/order_menu/product_page.h"
#include "screens/product_selector/product_details_selection_widget.h"
#include "screens/scanning/scanned_product_line.h"
#include "services/check_editing/check_edit_error.h"
#include "state/app_state_model.h"
#include "utils/debug_log.h"
#include "utils/technical_name.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <algorithm>

namespace zelmora::ui {

namespace omt = order_menu_theme;

namespace {

QPixmap menuSearchIconPixmap(int size, const QColor& color) {
  QPixmap pm(size, size);
  pm.fill(theme::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(color, size * 0.11, Qt::SolidLine, Qt::RoundCap));
  // The ring and the handle scale with the size. At 22 px the radius is 6.6 around (9.24, 9.24);
  // the handle starts 4.752 further along each axis, at 13.992, just on the ring, and ends at
  // 18.92.
  const qreal r = size * 0.3;
  const QPointF c(size * 0.42, size * 0.42);
  p.drawEllipse(c, r, r);
  p.drawLine(c + QPointF(r * 0.72, r * 0.72), QPointF(size * 0.86, size * 0.86));
  return pm;
}

QString orderMenuButtonStyle(const QColor& fill, int radius) {
  // Each arg() fills the lowest marker left, not the first in the text, so the order here is fill,
  // radius, text colour. The fill is written with its alpha.
  return QStringLiteral("QPushButton { color: %3; background: %1; border: none; border-radius: %2px; padding: 0 10px; }")
      .arg(fill.name(QColor::HexArgb))
      .arg(radius).arg(theme::white.name());
}

void setMenuButtonOpacity(QWidget* w, double opacity) {
  // An existing effect is reused, because setting a new one on the widget would delete the old.
  // The effect fades the whole button, its text included.
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
  if (!effect) {
    effect = new QGraphicsOpacityEffect(w);
    w->setGraphicsEffect(effect);
  }
  effect->setOpacity(opacity);
}

}  // namespace

QuickOrderMenu::QuickOrderMenu(AppStateModel& model, QuickOrderMenuInputs inputs, QWidget* parent)
    : Screen(parent), _model(model), _inputs(std::move(inputs)) {
  setObjectName(QStringLiteral("quickOrderMenu"));
  _stack = new QStackedLayout(this);
  _stack->setContentsMargins(0, 0, 0, 0);
  // This creates _menuScreen, the row and the grid, so it has to come before the stack takes the
  // page and before rebuild, which uses the row's widgets without checking them.
  _buildMenuScreen();
  _selectorHost = new QWidget;
  _selectorHost->setObjectName(QStringLiteral("productSelectorHost"));
  auto* hostColumn = new QVBoxLayout(_selectorHost);
  hostColumn->setContentsMargins(0, 0, 0, 0);
  _stack->addWidget(_menuScreen);
  _stack->addWidget(_selectorHost);
  _stack->setCurrentWidget(_menuScreen);
  ProductPage::installAsSelectorPage(model);
  rebuild();
}

QuickOrderMenu::~QuickOrderMenu() = default;

ProductDetailsSelectionWidget* QuickOrderMenu::selector() const { return _selector; }

bool QuickOrderMenu::_wideLayout() const {
  const QWidget* w = window();
  // Wide means a landscape window or one with both sides above 1000: 1280 x 800 and 1200 x 1600
  // are wide, 800 x 1280 is not.
  return std::min(w->width(), w->height()) > 1000 || w->width() > w->height();
}

bool QuickOrderMenu::_phone() const { return isShownOnPhone(*this); }

// ---- The menu screen ------------------------------------------------------------

void QuickOrderMenu::_buildMenuScreen() {
  _menuScreen = new QWidget;
  _menuScreen->setObjectName(QStringLiteral("menuScreen"));
  // White tiles stand on a grey ground.
  QPalette ground = _menuScreen->palette();
  ground.setColor(QPalette::Window, theme::isDarkMode() ? omt::menuBackgroundDark : omt::menuBackgroundLight);
  _menuScreen->setPalette(ground);
  _menuScreen->setAutoFillBackground(true);
  auto* column = new QVBoxLayout(_menuScreen);
  column->setContentsMargins(6, 6, 6, 0);
  column->setSpacing(6);
  _buildCategoriesRow();
  column->addWidget(_row);

  _showCheck = new QPushButton;
  _showCheck->setObjectName(QStringLiteral("showCheckButton"));
  _showCheck->setCursor(Qt::PointingHandCursor);
  _showCheck->setFont(theme::font(14, QFont::Medium));
  _showCheck->setFixedHeight(40);
  _showCheck->setStyleSheet(orderMenuButtonStyle(omt::showCheckOrange, 12));
  connect(_showCheck, &QPushButton::clicked, this, [this] {
    if (_inputs.showCheck) _inputs.showCheck();
  });
  column->addWidget(_showCheck, 0, Qt::AlignLeft);

  CategoriesAndProductsGridInputs in;
  in.organizationId = _inputs.preorderOrganizationId;
  // A preorder without an organization hands the grid a present but empty id, so in that setting
  // the field is never none.
  if (isPreorder() && !in.organizationId) in.organizationId = QString();
  // The grid's callbacks hold a guarded pointer and do nothing once the menu is gone.
  QPointer<QuickOrderMenu> self(this);
  in.onBack = [self] {
    if (self) self->_positionChanged(order_menu::afterBack(self->_position));
  };
  in.onCategoryPicked = [self](CategoryPtr picked) {
    if (!self) return;
    AppStateModel& model = self->_model;
    // The new position is worked out before the search field is emptied. Should the clearing
    // report an empty text, setSearchText resets _position, and the step from the old position
    // would be lost.
    order_menu::MenuPosition next = order_menu::afterCategoryTile(
        self->_position, picked, [&model](const QString& id) { return model.getCategoryById(id); });
    self->_emptySearchField();
    self->_positionChanged(next);
  };
  in.onProductPicked = [self](ProductPtr product, std::optional<QString> barcode, bool startCheckMark) {
    if (self) self->pickProduct(std::move(product), std::move(barcode), startCheckMark);
  };
  _grid = new CategoriesAndProductsGrid(_model, std::move(in));
  column->addWidget(_grid, 1);
}

QPushButton* QuickOrderMenu::_buildCategoryTopButton(const char* name) {
  auto* button = new QPushButton;
  button->setObjectName(QString::fromLatin1(name));
  button->setCursor(Qt::PointingHandCursor);
  button->setFixedHeight(omt::searchHeight);
  button->setStyleSheet(orderMenuButtonStyle(omt::categoryPurple, omt::categoryButtonRadius));
  button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  return button;
}

void QuickOrderMenu::_buildCategoriesRow() {
  _row = new QWidget;
  _row->setObjectName(QStringLiteral("categoriesRow"));
  _rowLayout = new QHBoxLayout(_row);
  _rowLayout->setContentsMargins(0, 0, 0, 0);
  _rowLayout->setSpacing(6);
  _menuButton = _buildCategoryTopButton("menuCategoryButton");
  connect(_menuButton, &QPushButton::clicked, this, [this] { tapCategoryButton(nullptr); });
  _categoryButton = _buildCategoryTopButton("categoryButton");
  connect(_categoryButton, &QPushButton::clicked, this, [this] { tapCategoryButton(_position.category); });
  // All three buttons share one fill; opacities of 1, 0.8 and 0.65 make the deeper levels paler.
  setMenuButtonOpacity(_categoryButton, 0.8);
  _subcategoryButton = _buildCategoryTopButton("subcategoryButton");
  connect(_subcategoryButton, &QPushButton::clicked, this, [this] { tapCategoryButton(_position.subcategory); });
  setMenuButtonOpacity(_subcategoryButton, 0.65);
  _rowLayout->addWidget(_menuButton, 1);
  _rowLayout->addWidget(_categoryButton, 1);
  _rowLayout->addWidget(_subcategoryButton, 1);
  _buildSearch();
  _rowLayout->addWidget(_search, 3);
}

void QuickOrderMenu::_buildSearch() {
  const auto& t = l10n::l10n(this);
  _searchController = new keyboard::KeyboardTextController(this);
  keyboard::VirtualKeyboardTextFieldOptions o;
  o.controller = _searchController;
  o.placeholder = t.terminal08dfa3ab3c();  // "ПОИСК"
  o.placeholderColor = omt::hintGrey;
  o.fontSize = 15;
  o.fontWeight = 500;
  o.flat = true;
  o.backgroundColor = theme::isDarkMode() ? omt::searchPanelDark : omt::searchPanelLight;
  const int vertical = _phone() ? 7 : 15;
  o.innerPadding = QMargins(12, vertical, 8, vertical);
  _searchIcon = new QLabel;
  _searchIcon->setObjectName(QStringLiteral("searchIcon"));
  _searchIcon->setPixmap(menuSearchIconPixmap(22, omt::hintGrey));
  o.suffix = _searchIcon;
  QPointer<QuickOrderMenu> self(this);
  o.onChanged = [self](const QString& text, const keyboard::TextValue&) {
    if (self) self->setSearchText(text);
  };
  // Clearing the field does more than empty the text: it also leads back to the top of the menu.
  o.onClear = [self] {
    if (self) self->resetSearchAndCategories();
  };
  _search = new keyboard::VirtualKeyboardTextField(std::move(o));
  _search->setObjectName(QStringLiteral("menuSearchField"));
  _search->setFixedHeight(omt::searchHeight);
}

void QuickOrderMenu::_refreshRow() {
  const bool wide = _wideLayout();
  const int minW = wide ? 200 : 70, maxW = wide ? 300 : 100;
  const QFont font = theme::font(wide ? 17 : 14, QFont::Medium);
  // Fills one button of the row. A hidden button keeps its old text and sizes, which are set again
  // when it is shown.
  auto set = [&](QPushButton* b, const QString& name, bool shown) {
    b->setVisible(shown);
    if (!shown) return;
    b->setFont(font);
    b->setMinimumWidth(minW);
    b->setMaximumWidth(maxW);
    b->setToolTip(name);
    // The 20 px are the button's 10 px of padding on each side. In the wide layout a 250 px button
    // leaves 230 px for the name. The clamp covers a width from before the layout ran: 640 is held
    // to 300 and leaves 280. The tooltip carries the full name.
    const int room = std::max(10, std::clamp(b->width(), minW, maxW) - 20);
    b->setText(QFontMetrics(font).elidedText(name.toUpper(), Qt::ElideRight, room));
  };
  set(_menuButton, l10n::l10n(this).terminal27f62b72b6(), true);  // "МЕНЮ"
  // While a search runs, the two category buttons are hidden, but _position is kept.
  const bool searching = !_searchText.isEmpty();
  set(_categoryButton, _position.category ? _position.category->name : QString(), !searching && _position.category);
  set(_subcategoryButton, _position.subcategory ? _position.subcategory->name : QString(),
      !searching && _position.subcategory);
  _searchIcon->setVisible(_searchText.isEmpty());

  const bool phone = _phone();
  _showCheck->setVisible(phone);
  if (phone) {
    const QString title = l10n::localizeTerminalMessage(this, order_menu::showCheckTitle(_inputs.reservationType)).toUpper();
    _showCheck->setText(QFontMetrics(_showCheck->font()).elidedText(title, Qt::ElideRight, 120));
    _showCheck->setToolTip(title);
  }
}

void QuickOrderMenu::_refreshGrid() {
  // Starting from the grid's present inputs keeps its callbacks and organization; only the search
  // text and the position are replaced.
  CategoriesAndProductsGridInputs in = _grid->inputs();
  in.searchText = _searchText;
  in.position = _position;
  _grid->setInputs(std::move(in));
}

void QuickOrderMenu::rebuild() {
  _refreshRow();
  _stack->setCurrentWidget(_selectedProduct ? _selectorHost : _menuScreen);
}

void QuickOrderMenu::resizeEvent(QResizeEvent* event) {
  Screen::resizeEvent(event);
  // The buttons' limits and shortened names depend on the window's shape and their own width, so
  // they are worked out again on each resize.
  _refreshRow();
}

void QuickOrderMenu::_positionChanged(order_menu::MenuPosition position) {
  _position = std::move(position);
  _refreshRow();
  _refreshGrid();
}

void QuickOrderMenu::tapCategoryButton(const CategoryPtr& category) {
  // The argument may refer to a member of _position itself. That works because the new position is
  // complete before _positionChanged overwrites the old one.
  _positionChanged(order_menu::afterCategoryButton(_position, category));
}

void QuickOrderMenu::setSearchText(const QString& text) {
  _searchText = text;
  // Deleting the last character returns to the top of the menu, whereas typing leaves the position
  // as it was.
  if (_searchText.isEmpty()) _position = {};
  _refreshRow();
  _refreshGrid();
}

void QuickOrderMenu::_emptySearchField() {
  // Changes only the text and the keyboard. The row and the grid still show the old search until
  // the caller refreshes them, as both callers do.
  _searchText.clear();
  _searchController->clear();
  _search->hideKeyboard();
}

void QuickOrderMenu::resetSearchAndCategories() {
  if (isDisposed()) return;
  _emptySearchField();
  _position = {};
  _refreshRow();
  _refreshGrid();
}

// ---- Selection ------------------------------------------------------------------

void QuickOrderMenu::_setSelection(ProductPtr product, std::optional<QString> lineId) {
  _selectedProduct = std::move(product);
  _selectedLineId = std::move(lineId);
  if (!_selectedProduct && _selector) {
    ProductDetailsSelectionWidget* gone = _selector;
    // The member is emptied before dispose, so code that runs during it finds no selector.
    // Deletion is deferred because this can be reached from the selector's own callback, for
    // instance on "close", and deleting it at once would destroy an object whose code is still
    // running.
    _selector = nullptr;
    gone->dispose();
    gone->deleteLater();
  }
  rebuild();
  if (_inputs.onSelectionChanged) _inputs.onSelectionChanged();
}

void QuickOrderMenu::_showSelector() {
  if (!_selectedProduct) return;
  // An open selector is kept and only loads the new product; creation happens after the selection
  // was empty.
  if (_selector) {
    _selector->reloadProduct(_selectedProduct);
    return;
  }
  QPointer<QuickOrderMenu> self(this);
  // The captures of a coroutine lambda live in the lambda object, not in the coroutine's frame,
  // and that object may be gone after the wait. So self is read only before co_await and nothing
  // captured is used after it.
  ProductSelectionCallback onAction = [self](ProductSelectionAction result) -> QCoro::Task<void> {
    if (!self) co_return;
    auto handling = self->handleSelectorAction(std::move(result));
    co_await std::move(handling);
  };
  ProductDetailsSelectionWidget* selector = nullptr;
  if (isPreorder()) {
    const std::optional<double> serving = _inputs.selectedServing ? _inputs.selectedServing() : std::nullopt;
    const std::optional<double> guest = _inputs.selectedGuest ? _inputs.selectedGuest() : std::nullopt;
    selector = new ProductDetailsSelectionWidget(_model, _inputs.preorderCheck, serving, guest, _selectedProduct,
                                                 std::move(onAction));
  } else {
    selector = new ProductDetailsSelectionWidget(_model, _selectedProduct, std::move(onAction));
  }
  selector->setObjectName(QStringLiteral("productDetailsSelection"));
  _selector = selector;
  _selectorHost->layout()->addWidget(selector);
}

void QuickOrderMenu::pickProduct(ProductPtr product, std::optional<QString> barcode, bool startCheckMark) {
  if (!product) return;
  _search->hideKeyboard();
  // A copy in both settings: what the selector and the reset after a change
  // touch is never the catalog record.
  _selectedProduct = product->makeCopy();
  // A product from the menu is no line of a check yet, so the id left from an earlier line is
  // dropped.
  _selectedLineId.reset();
  // The selector is filled before rebuild brings its page to the front. _selectedProduct must be
  // set by then, otherwise no selector is made.
  _showSelector();
  rebuild();
  if (_inputs.onSelectionChanged) _inputs.onSelectionChanged();
  if (startCheckMark && barcode) {
    // The selector is shown first; the code follows half a second later.
    QPointer<QuickOrderMenu> self(this);
    // The code is copied into the callback, and the menu is checked again because it may have been
    // closed during the delay.
    state().timer().startSingleShot(500, [self, code = *barcode] {
      if (!self || self->isDisposed()) return;
      auto handing = self->_handOverScannedBarcode(code);
      Q_UNUSED(handing);
    });
  }
}

QCoro::Task<void> QuickOrderMenu::_handOverScannedBarcode(QString barcode) {
  // This return comes before the flag is raised; a selection closed during the delay leaves the
  // flag untouched.
  if (!_selector) co_return;
  // The model is taken into a local reference, so lowering the flag after the wait does not go
  // through the menu, which may be gone by then.
  AppStateModel& model = _model;
  QPointer<ProductDetailsSelectionWidget> selector = _selector;
  model.setProcessingScannedQr(true);
  try {
    auto proceeding = selector->proceedWithScannedBarcode(barcode);
    co_await std::move(proceeding);
  } catch (const std::exception& e) {
    // Nobody awaits this hand-over: the flag must come down whatever happened.
    debugLog(QStringLiteral("Could not hand the scanned code to the selector: ") + QString::fromUtf8(e.what()));
  }
  model.setProcessingScannedQr(false);
}

void QuickOrderMenu::pickLine(std::optional<QString> uniqueIdInCheck, ProductPtr line) {
  if (isDisposed()) return;
  // Passing no line closes the selection instead of opening one.
  if (!line) {
    _setSelection(nullptr, std::nullopt);
    return;
  }
  _selectedProduct = line->makeCopy();
  _selectedLineId = std::move(uniqueIdInCheck);
  _showSelector();
  rebuild();
  if (_inputs.onSelectionChanged) _inputs.onSelectionChanged();
}

void QuickOrderMenu::clearSelection() {
  if (isDisposed()) return;
  _setSelection(nullptr, std::nullopt);
}

// ---- The selector's result ---------------------------------------------------------

std::optional<QString> QuickOrderMenu::_guardText(const sales::Check& check) const {
  return scanBlockText(_model, check);
}

QCoro::Task<void> QuickOrderMenu::handleSelectorAction(ProductSelectionAction result) {
  // The selection is closed before the handlers run. They write nothing on "close", so this is the
  // step that takes the user back to the menu.
  if (result.action == u"close") clearSelection();
  if (isPreorder()) {
    auto handling = _handlePreorder(std::move(result));
    co_await std::move(handling);
  } else {
    auto handling = _handleHome(std::move(result));
    co_await std::move(handling);
  }
}

QCoro::Task<void> QuickOrderMenu::_handleHome(ProductSelectionAction result) {
  // The menu can be destroyed during any of the waits below, so its members are reached through
  // this guarded pointer afterwards.
  QPointer<QuickOrderMenu> self(this);
  AppStateModel& model = _model;
  const CheckPtr check = model.getCurrentCheck();
  if (check) {
    if (const auto text = _guardText(*check)) {
      auto dialog = DialogManager::showErrorDialog(*text);
      co_await std::move(dialog);
      co_return;
    }
  }
  // Deleting needs newProduct too, as its name goes along with the request.
  if (result.action == u"close" || !result.newProduct) co_return;
  if (!check) {
    auto dialog = DialogManager::showErrorDialog(QString::fromUtf8(check_editing::texts::checkChangeForbidden));
    co_await std::move(dialog);
    co_return;
  }
  // Remembers which copy the action belongs to. Another product may be picked during the wait, and
  // the pointer comparison below then leaves that newer selection alone.
  const ProductPtr selected = _selectedProduct;
  // Carries the message out of the catch blocks, because co_await is not allowed inside a handler.
  // After a refusal the selection stays open and the dialog comes last. Exceptions of other types
  // pass on to whoever awaits this task.
  std::optional<QString> refusal;
  if (result.action == u"upsert") {
    // The id comes from the selected copy itself, not from _selectedLineId.
    const std::optional<QString> lineId = selected ? selected->uniqueIdInCheck : std::nullopt;
    Json diff = result.diff ? *result.diff : Json::object();
    try {
      auto changing = model.changeLineInCheck(check, result.newProduct, lineId, std::move(diff));
      co_await std::move(changing);
    } catch (const pricing::PricingError& e) {
      refusal = e.userText();
    }
    if (!refusal && self && self->_selectedProduct == selected) {
      // The page's own copy: the catalog record keeps its quantity, options and discount.
      if (selected) {
        selected->setQuantity(sales::Number(1));
        selected->modifiers.clear();
        selected->appliedDiscount.reset();
      }
      self->clearSelection();
    }
  } else if (result.action == u"delete") {
    if (!selected || !selected->uniqueIdInCheck) co_return;
    try {
      auto deleting = model.deleteLineFromCheck(check, *selected->uniqueIdInCheck, result.newProduct->name);
      co_await std::move(deleting);
    } catch (const pricing::PricingError& e) {
      refusal = e.userText();
    }
    if (!refusal && self && self->_selectedProduct == selected) self->clearSelection();
  }
  if (refusal) {
    auto dialog = DialogManager::showErrorDialog(*refusal);
    co_await std::move(dialog);
  }
}

// Works on the check from the inputs, not on the model's current one. An existing line is written
// under its own id, a new one under a fresh id. After either action the selection is closed and
// the owner is told.
QCoro::Task<void> QuickOrderMenu::_handlePreorder(ProductSelectionAction result) {
  if (result.action == u"close" || !result.newProduct) co_return;
  QPointer<QuickOrderMenu> self(this);
  const CheckPtr check = _inputs.preorderCheck;
  const ProductPtr selected = _selectedProduct;
  if (result.action == u"upsert") {
    const ProductPtr line = result.newProduct;
    const bool isLine = selected && selected->uniqueIdInCheck;
    if (isLine) {
      // A line already in the check keeps its serving and guest, even if others are chosen now. A
      // new line takes the numbers chosen at this moment, or none when there is no callback or no
      // choice.
      line->servingNumber = selected->servingNumber;
      line->tablePersonNumber = selected->tablePersonNumber;
    } else {
      auto number = [](const std::optional<double>& v) -> std::optional<sales::Number> {
        if (!v) return std::nullopt;
        return sales::quantityNumber(*v);
      };
      line->servingNumber = number(_inputs.selectedServing ? _inputs.selectedServing() : std::nullopt);
      line->tablePersonNumber = number(_inputs.selectedGuest ? _inputs.selectedGuest() : std::nullopt);
    }
    // The written line starts as not sent to the kitchen and without the codes collected on it,
    // for a changed line as well as a new one.
    line->sentToKitchen = false;
    line->kmCodesObjects.clear();
    const QString id = isLine ? *selected->uniqueIdInCheck : uuidV4();
    auto writing = _model.upsertProductInCheck(check, line, id, true);
    co_await std::move(writing);
  } else if (result.action == u"delete") {
    const std::optional<QString> id = selected ? selected->uniqueIdInCheck : std::nullopt;
    auto& lines = check->productsOrdered;
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [&](const ProductPtr& l) { return l && l->uniqueIdInCheck == id; }),
                lines.end());
  }
  // The menu may have gone during the write; the check is already changed then, but nobody is
  // told.
  if (!self) co_return;
  // The selection is closed first, so the owner's callback finds the menu page in front.
  self->clearSelection();
  if (self->_inputs.onPreorderChanged) self->_inputs.onPreorderChanged();
}

}  // namespace zelmora::ui
