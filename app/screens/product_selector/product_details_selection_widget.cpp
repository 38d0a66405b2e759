#include "screens/product_selector/product_details_selection_widget.h"

#include "keyboard/virtual_keyboard_text_field.h"
#include "records/check.h"
#include "records/product.h"
#include "state/app_state_model.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

ProductDetailsSelectionWidget::ProductDetailsSelectionWidget(AppStateModel& model, ProductPtr product,
                                                             ProductSelectionCallback onAction, QWidget* parent)
    : Screen(parent), _model(model), _product(std::move(product)), _onAction(std::move(onAction)) {
  _init();
}

ProductDetailsSelectionWidget::ProductDetailsSelectionWidget(AppStateModel& model, CheckPtr check,
                                                             std::optional<double> servingNumber,
                                                             std::optional<double> tablePersonNumber,
                                                             ProductPtr product, ProductSelectionCallback onAction,
                                                             QWidget* parent)
    : Screen(parent),
      _model(model),
      _check(std::move(check)),
      _servingNumber(servingNumber),
      _tablePersonNumber(tablePersonNumber),
      _product(std::move(product)),
      _onAction(std::move(onAction)) {
  _init();
}

ProductDetailsSelectionWidget::~ProductDetailsSelectionWidget() = default;

void ProductDetailsSelectionWidget::_init() {
  setObjectName(QStringLiteral("productDetailsSelection"));
  _root = new QVBoxLayout(this);
  _root->setContentsMargins(0, 0, 0, 0);
  reloadProduct(_product);
}

void ProductDetailsSelectionWidget::reloadProduct(ProductPtr product) {
  _productBeingEdited = product ? product->makeCopy() : nullptr;
  markNeedsRebuild();
}

bool ProductDetailsSelectionWidget::canAddProductsToCheck() { return false; }
bool ProductDetailsSelectionWidget::canRemoveProductsFromCheck() { return false; }
bool ProductDetailsSelectionWidget::areModifiersCorrect() const { return true; }

QCoro::Task<void> ProductDetailsSelectionWidget::confirm() { co_return; }
void ProductDetailsSelectionWidget::deleteLine() {}
void ProductDetailsSelectionWidget::close() {}
void ProductDetailsSelectionWidget::openProductPage() {}
void ProductDetailsSelectionWidget::hideKeyboards() {}
QCoro::Task<void> ProductDetailsSelectionWidget::proceedWithScannedBarcode(QString) { co_return; }
void ProductDetailsSelectionWidget::increaseQuantity() {}
void ProductDetailsSelectionWidget::decreaseQuantity() {}
void ProductDetailsSelectionWidget::setQuantityText(const QString& text) { _quantityText = text; }
void ProductDetailsSelectionWidget::pickPortion(double) {}
void ProductDetailsSelectionWidget::setCommentText(const QString& text) { _commentText = text; }
void ProductDetailsSelectionWidget::changeOption(const std::shared_ptr<sales::Modifier>&,
                                                 const std::shared_ptr<sales::ModifierOption>&, int) {}
void ProductDetailsSelectionWidget::toggleGroup(const std::shared_ptr<sales::Modifier>&) {}
void ProductDetailsSelectionWidget::selectDiscount(const std::shared_ptr<sales::Discount>&, bool) {}

ProductDetailsSelectionWidget::CheckPtr ProductDetailsSelectionWidget::checkOfLine() const {
  return _check ? _check : _model.getCurrentCheck();
}
bool ProductDetailsSelectionWidget::markingOnly() const { return false; }
bool ProductDetailsSelectionWidget::tapSaleEnabled() const { return false; }
ProductDetailsSelectionWidget::Permissions ProductDetailsSelectionWidget::_readPermissions() const { return {}; }
void ProductDetailsSelectionWidget::refreshNow() {}
void ProductDetailsSelectionWidget::rebuild() {}
void ProductDetailsSelectionWidget::_prepareForBuild() {}
void ProductDetailsSelectionWidget::_prepareProductModifiers() {}
void ProductDetailsSelectionWidget::_setQuantity(std::optional<double>) {}
void ProductDetailsSelectionWidget::_showQuantity() {}
bool ProductDetailsSelectionWidget::_wide() const { return false; }
bool ProductDetailsSelectionWidget::_phone() const { return false; }
QString ProductDetailsSelectionWidget::_currencySymbol() const { return {}; }
QString ProductDetailsSelectionWidget::_terminalOrganizationId() const { return {}; }

}  // namespace zelmora::ui
