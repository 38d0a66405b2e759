/*
 * Runs the editing of one check line on a private working copy and hands the outcome to a
 * callback. Loading goes through reloadProduct, which copies the product, settles its prices,
 * discounts and codes and then pushes the marking state into the hosted MarkingCodeCheck. Key,
 * portion, option and discount methods change the copy and ask for a rebuild, which refreshes
 * permissions, prepares modifiers and redraws. Whether _check is set decides the context
 * throughout. Confirm gathers comment and codes into a second copy and awaits the callback, so the
 * widget may be gone when it resumes.
 */
#include "screens/product_selector/product_details_selection_widget.h"

#include "components/account_currency.h"
#include "components/device_mode.h"
#include "components/dialog_manager.h"
#include "components/round_icon_box_widget.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/discount_description.h"
#include "l10n/localization.h"
#include "records/check.h"
#include "records/product.h"
#include "records/product_category.h"
#include "screens/product_selector/gift_certificate_purchase_fields.h"
#include "components/product_expiry_pills.h"
#include "screens/product_selector/product_portions_widget.h"
#include "screens/product_selector/product_selector_rules.h"
#include "screens/product_selector/selector_icons.h"
#include "screens/scanning/marking_code_check.h"
#include "screens/scanning/marking_panel.h"
#include "services/pricing/pricing_engine.h"
#include "services/scanning/scanner_channel.h"
#include "state/app_state_model.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cmath>

namespace zelmora::ui {

// One opener is shared by the whole process. It is returned by reference so that its owner can
// assign it, and it stays empty until then, which openProductPage tests before calling.
ProductDetailsSelectionWidget::ProductPageOpener& ProductDetailsSelectionWidget::productPageOpener() {
  static ProductPageOpener opener;
  return opener;
}

// Leaves _check null, and that null is what marks the current-check context in the other methods.
ProductDetailsSelectionWidget::ProductDetailsSelectionWidget(AppStateModel& model, ProductPtr product,
                                                             ProductSelectionCallback onAction, QWidget* parent)
    : Screen(parent), _model(model), _product(std::move(product)), _onAction(std::move(onAction)) {
  _init();
}

// A non-null check selects the given-check context. With a null one the selector would behave as
// in the current-check context and _readPermissions would ask the model for serving and guest
// instead of using the numbers passed here.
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

ProductDetailsSelectionWidget::~ProductDetailsSelectionWidget() { dispose(); }

// The order matters: reloadProduct writes to both text controllers and to _marking without null
// checks, and rebuild writes through _title and _bottomPad, so all of them must exist first. With
// a null product both calls return early and the selector stays without a line.
void ProductDetailsSelectionWidget::_init() {
  setObjectName(QStringLiteral("productDetailsSelection"));
  _quantityController = std::make_unique<keyboard::KeyboardTextController>();
  _commentController = std::make_unique<keyboard::KeyboardTextController>();
  _installMarking();
  _buildSkeleton();
  reloadProduct(_product);
  if (!_check) {
    // Registered for the current check alone: in a given check the permissions come from that
    // check and the constructor's values, so they do not follow the model.
    select<Permissions>(_model, [this]() { return _readPermissions(); });
    select<bool>(_model, [this]() { return _model.staffHasAccessToKassaDangerous(); });
  }
  rebuild();
}

// ---- Loading a line ---------------------------------------------------------------

void ProductDetailsSelectionWidget::reloadProduct(ProductPtr product) {
  if (!product) return;
  _product = product;
  // The user edits this copy, while _product keeps the object that was passed in.
  ProductPtr line = product->makeCopy();
  const CheckPtr check = checkOfLine();
  // A certificate without buyer data gets a fresh record, prefilled from the check's client when
  // there is a check. Data already entered is left as it is.
  if (line->isGiftCertificate() && !line->giftCertificatePurchase) {
    auto purchase = std::make_shared<sales::GiftCertificatePurchase>();
    if (check) {
      purchase->senderPhone = check->clientPhone.value_or(QString());
      purchase->senderName = check->clientName.value_or(QString());
    }
    line->giftCertificatePurchase = purchase;
  }
  // Must be set before markingOnly() is asked below, because that method judges
  // _productBeingEdited and would otherwise answer for the previously loaded line.
  _productBeingEdited = line;
  _kegCode.reset();
  _codeCheckMessage.reset();
  _scannedCodes.clear();
  _isCheckingCode = false;
  _codeCheckPassed = false;
  // The choice to ignore a marking error survives a reload only for a line already in the check; a
  // new line starts with false.
  _ignoreMarkCheckError = line->uniqueIdInCheck ? line->ignoreMarkCheckError : false;
  if (!line->quantity) line->setQuantity(sales::Number(1));
  _quantityText = selector::quantityText(line->quantity);
  _commentText = line->productComments.value_or(QString());
  _quantityController->setText(_quantityText);
  _commentController->setText(_commentText);

  if (_check) {
    // A given check prices the line for its own organization, and a missing price counts as 0.
    // Discounts, codes and the ignore flag the product brought along are dropped, so none of them
    // reach the result.
    const double price = line->priceIn(_check->organizationId.value_or(QString())).value_or(0.0);
    line->price = sales::quantityNumber(price);
    line->pricesPerOrganization = std::make_shared<sales::NumberMap>();
    line->priceWithDiscounts = sales::quantityNumber(price);
    line->appliedDiscount.reset();
    line->appliedDiscounts.reset();
    line->kmCodesObjects.clear();
    line->ignoreMarkCheckError = false;
    _ignoreMarkCheckError = false;
    _scannedCodes.clear();
  } else {
    // Skipped for a line where only codes may change, since applying discounts here could alter a
    // line whose price is settled.
    if (!markingOnly()) _model.applyAutomatedDiscounts(check, line);
    // Codes are taken from the stored line with the same uniqueIdInCheck, not from the product
    // passed in. The first match that has codes wins; without one the list stays empty.
    if (check && line->uniqueIdInCheck) {
      for (const auto& existing : check->productsOrdered) {
        if (existing && existing->uniqueIdInCheck == line->uniqueIdInCheck && !existing->kmCodesObjects.empty()) {
          _scannedCodes = existing->kmCodesObjects;
          break;
        }
      }
    }
  }
  // The line is loaded first, then the flag and any restored codes are set on top of it.
  // _syncMarking copies everything back from _marking, so codes left only in _scannedCodes would
  // be overwritten there.
  _marking->loadProduct(_productBeingEdited);
  _marking->ignoreMarkCheckError = _ignoreMarkCheckError;
  if (!_scannedCodes.empty()) _marking->scannedCodes = _scannedCodes;
  _syncMarking();
  if (!_check) {
    // A draught line finds its tap once the selector is on screen.
    QPointer<ProductDetailsSelectionWidget> self(this);
    // Runs from the event loop after the current call has returned. The conditions are read at
    // that moment, so if another line was loaded in between, that one is judged, and a keg code
    // already present stops the search.
    QTimer::singleShot(0, this, [self] {
      if (self && !self->isDisposed() && self->tapSaleEnabled() && !self->_marking->kegCode)
        self->_marking->prepareConnectedKeg();
    });
  }
  _recreateLineParts();
  markNeedsRebuild();
}

ProductDetailsSelectionWidget::CheckPtr ProductDetailsSelectionWidget::checkOfLine() const {
  return _check ? _check : _model.getCurrentCheck();
}

// A marked or draught line already in a check whose precheck is printed (or
// an online check): only its codes may change.
bool ProductDetailsSelectionWidget::markingOnly() const {
  // A given check, or a line not yet in a check, is never restricted to its codes.
  if (_check || !_productBeingEdited || !_productBeingEdited->uniqueIdInCheck) return false;
  const sales::Product& line = *_productBeingEdited;
  // A line qualifies when it is draught, or when it needs a marking check that is not done by
  // GTIN. With needCheckMark and checkMarkByGtin both true and alcoholKran false, the line stays
  // fully editable.
  if (!line.alcoholKran && !(line.needCheckMark && !line.checkMarkByGtin)) return false;
  const CheckPtr current = _model.getCurrentCheck();
  return current && (current->online.value_or(false) || current->precheckPrintedDateTime.has_value());
}

// A draught line sold through a bound register: the hosted marking check decides.
bool ProductDetailsSelectionWidget::tapSaleEnabled() const { return _marking && _marking->tapSaleEnabled(); }

QCoro::Task<void> ProductDetailsSelectionWidget::proceedWithScannedBarcode(QString code) {
  auto proceeding = _marking->proceedWithScannedBarcode(std::move(code));
  co_await std::move(proceeding);
}

// Creates the hosted marking check and wires its callbacks. The hooks hold a QPointer instead of a
// bare this, so one that fires after the widget is destroyed finds null and does nothing to it.
void ProductDetailsSelectionWidget::_installMarking() {
  _marking = new MarkingCodeCheck(_model, bool(_check), this);
  QPointer<ProductDetailsSelectionWidget> self(this);
  MarkingCheckHooks& hooks = _marking->hooks();
  hooks.shown = [self] { return self && !self->isDisposed(); };
  hooks.reloadProduct = [self](ProductPtr product) {
    if (self) self->reloadProduct(std::move(product));
  };
  hooks.close = [self]() -> QCoro::Task<void> {
    if (self) self->close();
    co_return;
  };
  hooks.chooseTap = [self](sales::DraftTapList taps) { return chooseTapSheet(self, std::move(taps)); };
  // State is copied before the rebuild is requested, so the redraw and the confirm rule see the
  // new codes.
  hooks.changed = [self] {
    if (!self) return;
    self->_syncMarking();
    self->markNeedsRebuild();
  };
  // Hardware scans reach the selector in the current-check context.
  if (!_check) {
    scanning::ScannerChannel::install(this, [self](const QString& code) {
      if (self && !self->isDisposed()) self->_marking->onHardwareScan(code);
    });
  }
}

// Copies one way, from _marking to the members. _marking holds the leading state: a change made
// only to the mirrored members is lost at the next sync.
void ProductDetailsSelectionWidget::_syncMarking() {
  _scannedCodes = _marking->scannedCodes;
  _kegCode = _marking->kegCode;
  _codeUnderCheck = _marking->codeUnderCheck;
  _isCheckingCode = _marking->isCheckingCode;
  _codeCheckPassed = _marking->codeCheckPassed;
  _codeCheckMessage = _marking->codeCheckMessage;
  _ignoreMarkCheckError = _marking->ignoreMarkCheckError;
}

QString ProductDetailsSelectionWidget::_terminalOrganizationId() const {
  return _model.getTerminalOrganization().value_or(QString());
}

QString ProductDetailsSelectionWidget::_currencySymbol() const { return accountCurrencySymbol(_model); }

// Examples: 1280x800 is wide because it is landscape, 1200x1920 is wide because its short side
// exceeds 1000, and 800x1280 is narrow. The fallback size without a window is therefore narrow.
bool ProductDetailsSelectionWidget::wideLayout() const {
  const QWidget* w = window();
  const QSize size = w ? w->size() : QSize(800, 1280);
  return std::min(size.width(), size.height()) > 1000 || size.width() > size.height();
}

bool ProductDetailsSelectionWidget::_wide() const { return wideLayout(); }

bool ProductDetailsSelectionWidget::_phone() const { return isShownOnPhone(*this); }

// ---- Permissions and the build preparation ----------------------------------------

ProductDetailsSelectionWidget::Permissions ProductDetailsSelectionWidget::_readPermissions() const {
  Permissions p;
  if (_check) {
    p.canRemoveFromCheck = p.canRemoveFromServing = p.canAddToCheck = p.canAddToServing = true;
    p.checkAllowsChanges = true;
    p.selectedServingNumber = _servingNumber;
    p.selectedTablePersonNumber = _tablePersonNumber;
    p.isTableCheck = _check->tableName.has_value();
    return p;
  }
  // Without a line the defaults remain, which means every permission is false and no serving or
  // guest is selected.
  if (!_productBeingEdited) return p;
  AppStateModel& m = _model;
  const sales::Product& line = *_productBeingEdited;
  p.canRemoveFromCheck = m.canAddOrRemoveProductFromCheck(line, QStringLiteral("remove"));
  p.canRemoveFromServing = m.canAddOrRemoveProductFromServing(line, QStringLiteral("remove"));
  p.canAddToCheck = m.canAddOrRemoveProductFromCheck(line, QStringLiteral("add"));
  p.canAddToServing = m.canAddOrRemoveProductFromServing(line, QStringLiteral("add"));
  p.checkAllowsChanges = m.canAddOrRemoveProductsToCheck();
  p.selectedServingNumber = m.getSelectedServingNumber();
  p.selectedTablePersonNumber = m.getSelectedTablePersonNumber();
  const CheckPtr current = m.getCurrentCheck();
  p.isTableCheck = current && current->tableName.has_value();
  return p;
}

void ProductDetailsSelectionWidget::_prepareForBuild() {
  // Both steps below may rewrite quantities and modifiers of the working copy, so they are kept
  // away from a line where only codes may change.
  if (!_productBeingEdited || markingOnly()) return;
  selector::raiseStackedQuantities(*_productBeingEdited);
  _prepareProductModifiers();
}

// Lets the shared selector rules fill in the line's modifiers, looking them up by id in the model.
// The organization is the given check's own, or the terminal's in the current-check context; an
// unset one is passed as an empty string. Sorting comes last so that it orders the prepared
// groups.
void ProductDetailsSelectionWidget::_prepareProductModifiers() {
  if (!_productBeingEdited) return;
  selector::ModifierPreparation how;
  AppStateModel* model = &_model;
  how.lookup = [model](const QString& id) { return model->getModifierById(id); };
  how.givenCheck = bool(_check);
  how.organizationId = _check ? _check->organizationId.value_or(QString()) : _terminalOrganizationId();
  selector::prepareProductModifiers(*_productBeingEdited, how);
  selector::sortModifierGroups(_productBeingEdited->modifiers);
}

void ProductDetailsSelectionWidget::refreshNow() { rebuild(); }

// ---- Rules -------------------------------------------------------------------------

bool ProductDetailsSelectionWidget::areModifiersCorrect() const {
  return !_productBeingEdited || selector::areModifiersCorrect(*_productBeingEdited);
}

// Collects facts and leaves the verdict to the selector rule of the same name, so a new condition
// needs both a fact here and its handling there. Permissions come from the snapshot of the last
// rebuild, while markingOnly and tapSaleEnabled are asked at the time of the call.
bool ProductDetailsSelectionWidget::canAddProductsToCheck() {
  if (!_productBeingEdited) return false;
  const sales::Product& line = *_productBeingEdited;
  selector::AddFacts f;
  f.markingOnly = markingOnly();
  f.isSaving = _isSaving;
  f.isCheckingCode = _isCheckingCode;
  // For a codes-only line just the marking facts are filled in; quantity, modifiers and
  // permissions keep their defaults in this branch.
  if (f.markingOnly) {
    const CheckPtr current = _model.getCurrentCheck();
    f.hasCurrentCheck = bool(current);
    if (current) {
      f.canUpdateProductMarking = _model.canUpdateProductMarking(*current, line);
      // Completeness is asked of a copy carrying the scanned codes, so the working line does not
      // receive them merely because the button's state was computed.
      ProductPtr withCodes = line.makeCopy();
      withCodes->kmCodesObjects = _scannedCodes;
      f.hasCompleteMarkingCodes = withCodes->hasCompleteMarkingCodes();
    }
    return selector::canAddProductsToCheck(f);
  }
  if (line.quantity) f.quantity = line.quantity->toDouble();
  f.giftCertificate = line.isGiftCertificate();
  f.purchaseValid = line.giftCertificatePurchase && line.giftCertificatePurchase->isValid();
  f.sellByWeight = line.sellByWeight;
  f.sellByParts = line.sellByParts;
  f.currentCheckContext = !_check;
  f.tapSaleEnabled = tapSaleEnabled();
  f.needCheckMark = line.needCheckMark;
  f.checkMarkByGtin = line.checkMarkByGtin;
  f.ignoreMarkCheckError = _ignoreMarkCheckError;
  // Parses the typed text with the parts flag off even for a line sold by parts, so this fact can
  // differ from the quantity taken from the line above.
  f.wholeQuantityText = selector::quantityFromText(_quantityText, false);
  f.scannedCodeCount = int(_scannedCodes.size());
  f.hasKegCode = bool(_kegCode);
  f.isTableCheck = _permissions.isTableCheck;
  f.modifiersCorrect = areModifiersCorrect();
  f.checkAllowsChanges = _permissions.checkAllowsChanges;
  f.canAddToCheck = _permissions.canAddToCheck;
  f.servingSelected = _permissions.selectedServingNumber.has_value();
  f.guestSelected = _permissions.selectedTablePersonNumber.has_value();
  f.canAddToServing = _permissions.canAddToServing;
  return selector::canAddProductsToCheck(f);
}

// Gathers the facts for the delete rule in the same way; inCheck tells it whether the line has an
// id in a check at all.
bool ProductDetailsSelectionWidget::canRemoveProductsFromCheck() {
  if (!_productBeingEdited) return false;
  selector::RemoveFacts f;
  f.markingOnly = markingOnly();
  f.inCheck = _productBeingEdited->uniqueIdInCheck.has_value();
  f.checkAllowsChanges = _permissions.checkAllowsChanges;
  f.isTableCheck = _permissions.isTableCheck;
  f.canRemoveFromServing = _permissions.canRemoveFromServing;
  f.canRemoveFromCheck = _permissions.canRemoveFromCheck;
  return selector::canRemoveProductsFromCheck(f);
}

// ---- Quantity, portions, comment ----------------------------------------------------

void ProductDetailsSelectionWidget::_setQuantity(std::optional<double> value) {
  if (!_productBeingEdited) return;
  // An empty value clears the line's quantity instead of making it 0. The two differ:
  // reloadProduct turns a missing quantity into 1.
  _productBeingEdited->setQuantity(value ? std::optional<sales::Number>(sales::Number(*value)) : std::nullopt);
}

// Brings text and field in line with the stored quantity after a key or portion changed it. A
// missing quantity shows as an empty field. Callers must have checked that a line is loaded.
void ProductDetailsSelectionWidget::_showQuantity() {
  _quantityText = selector::quantityText(_productBeingEdited->quantity);
  if (!_productBeingEdited->quantity) _quantityText.clear();
  _quantityController->setText(_quantityText);
}

void ProductDetailsSelectionWidget::increaseQuantity() {
  if (!_productBeingEdited || markingOnly()) return;
  // The model's limit on adding more applies to the current check; a given check is not limited
  // here.
  if (!_check && !_model.isAllowedToAddMore(*_productBeingEdited)) return;
  std::optional<double> q;
  if (_productBeingEdited->quantity) q = _productBeingEdited->quantity->toDouble();
  _setQuantity(selector::steppedQuantity(q, 1));
  _showQuantity();
  markNeedsRebuild();
}

void ProductDetailsSelectionWidget::decreaseQuantity() {
  if (!_productBeingEdited || markingOnly()) return;
  const double q = _productBeingEdited->quantityValue();
  // The minus key stops at 1: a quantity of 1 or 0.5 stays as it is, while 1.5 or 2 is passed on
  // to be stepped down. Going below 1 takes typing or a portion.
  if (!_productBeingEdited->quantity || q <= 1) return;
  _setQuantity(selector::steppedQuantity(q, -1));
  _showQuantity();
  markNeedsRebuild();
}

// Keeps the text exactly as typed and stores the parsed value beside it. _showQuantity is
// deliberately not called, since reformatting would change the text under the user's fingers.
void ProductDetailsSelectionWidget::setQuantityText(const QString& text) {
  if (!_productBeingEdited) return;
  _quantityText = text;
  // Written only when different, so a call that came from the field itself does not set the same
  // text again.
  if (_quantityController->text() != text) _quantityController->setText(text);
  _setQuantity(selector::quantityFromText(text, _productBeingEdited->sellByParts));
  markNeedsRebuild();
}

void ProductDetailsSelectionWidget::pickPortion(double portion) {
  if (!_productBeingEdited || markingOnly()) return;
  hideKeyboards();
  _setQuantity(portion);
  _showQuantity();
  markNeedsRebuild();
}

// The comment stays in _commentText until confirm writes it to the line, so no rebuild is needed
// here.
void ProductDetailsSelectionWidget::setCommentText(const QString& text) {
  _commentText = text;
  if (_commentController->text() != text) _commentController->setText(text);
}

void ProductDetailsSelectionWidget::hideKeyboards() {
  // The field is held by a QPointer and may be null, for instance while none has been built.
  if (_quantityField) _quantityField->hideKeyboard();
}

// ---- Modifier options and discounts --------------------------------------------------

void ProductDetailsSelectionWidget::changeOption(const std::shared_ptr<sales::Modifier>& group,
                                                 const std::shared_ptr<sales::ModifierOption>& option, int delta) {
  if (!group || !option) return;
  // Only the sign of delta counts: 5 raises the option once, not five times, and 0 takes the
  // lowering branch. Raising also needs the group, lowering just the option.
  if (delta > 0) {
    if (!selector::canRaiseOption(*option, markingOnly())) return;
    selector::raiseOption(*group, *option);
  } else {
    if (!selector::canLowerOption(*option, markingOnly())) return;
    selector::lowerOption(*option);
  }
  markNeedsRebuild();
}

void ProductDetailsSelectionWidget::toggleGroup(const std::shared_ptr<sales::Modifier>& group) {
  if (!group) return;
  // A group whose state was never set counts as closed, so the first tap opens it.
  group->expanded = !group->expanded.value_or(false);
  markNeedsRebuild();
}

// Relies on _availableDiscounts, which rebuild fills before it builds the sections; asked earlier,
// it answers from the previous build.
bool ProductDetailsSelectionWidget::_discountsShown() {
  if (_check || !_productBeingEdited) return false;
  if (!_model.staffHasAccessToKassaDangerous()) return false;
  return !_availableDiscounts.empty();
}

// Without a check there are no locked prices, so editing is allowed; otherwise the model decides
// for that check.
bool ProductDetailsSelectionWidget::_discountEditingAllowed() {
  if (markingOnly()) return false;
  const CheckPtr check = checkOfLine();
  return !check || _model.canEditCheckPrices(*check);
}

void ProductDetailsSelectionWidget::selectDiscount(const std::shared_ptr<sales::Discount>& discount, bool selected) {
  if (!discount || !_productBeingEdited || !_discountEditingAllowed()) return;
  const CheckPtr check = _model.getCurrentCheck();
  const bool stacked = check && pricing::PricingEngine::usesStackedDiscounts(*check);
  const bool applied = selector::isDiscountApplied(*_productBeingEdited, *discount, stacked);
  // Nothing happens when the discount is already in the wanted state, so a repeated tap cannot
  // apply it twice.
  if (selected == applied) return;
  // Checks with stacked discounts go through the model, which may refuse by throwing. Otherwise
  // the line is changed directly and holds a single discount.
  if (stacked) {
    auto task = _selectDiscount(check, discount, selected);
    Q_UNUSED(task);
    return;
  }
  if (selected)
    selector::applySingleDiscount(*_productBeingEdited, *discount);
  else
    selector::removeSingleDiscount(*_productBeingEdited);
  markNeedsRebuild();
}

// Takes its arguments by value because the caller does not await it: references could dangle once
// the error dialog suspends the coroutine.
QCoro::Task<void> ProductDetailsSelectionWidget::_selectDiscount(CheckPtr check,
                                                                 std::shared_ptr<sales::Discount> discount,
                                                                 bool selected) {
  // The message is kept outside the handler because C++ does not allow co_await inside a catch
  // block. When the model throws, the assignment does not happen and the working line stays as it
  // was.
  QString error;
  try {
    _productBeingEdited = _model.selectProductDiscount(check, _productBeingEdited, discount, selected);
    markNeedsRebuild();
    co_return;
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  auto dialog = DialogManager::showErrorDialog(QStringLiteral("Не удалось выбрать акцию: ") + error);
  co_await std::move(dialog);
}

// ---- Results --------------------------------------------------------------------------

QCoro::Task<void> ProductDetailsSelectionWidget::_hand(ProductSelectionAction result) {
  if (!_onAction) co_return;
  // The local copy keeps the callable and its captures alive in the coroutine frame even if the
  // widget is destroyed while the callback is suspended.
  auto callback = _onAction;
  auto task = callback(std::move(result));
  co_await std::move(task);
}

void ProductDetailsSelectionWidget::deleteLine() {
  if (!canRemoveProductsFromCheck()) return;
  hideKeyboards();
  // Hands over the working copy, including any unsaved edits; its uniqueIdInCheck is what ties it
  // to the line in the check. The task is not awaited, so an error raised by the callback does not
  // reach the caller.
  auto task = _hand(ProductSelectionAction{QStringLiteral("delete"), nullptr, _productBeingEdited});
  Q_UNUSED(task);
}

// Only reports the wish to close; removing the selector from the screen is left to the receiver of
// the callback.
void ProductDetailsSelectionWidget::close() {
  auto task = _hand(ProductSelectionAction{QStringLiteral("close"), nullptr, nullptr});
  Q_UNUSED(task);
}

void ProductDetailsSelectionWidget::openProductPage() {
  hideKeyboards();
  if (auto& open = productPageOpener(); open && _productBeingEdited) open(this, _productBeingEdited);
}

// A codes-only line is saved through the marking check and never reaches the callback from here.
// Otherwise the steps are: mark as saving, complete the line, validate stacked discounts, compute
// the diff, await the callback, then release the saving state.
QCoro::Task<void> ProductDetailsSelectionWidget::confirm() {
  if (!canAddProductsToCheck()) co_return;
  if (markingOnly()) {
    auto saving = _marking->saveMarkingCodes();
    co_await std::move(saving);
    co_return;
  }
  // After any co_await the widget may have been destroyed, so members are touched afterwards only
  // when this pointer is still set.
  QPointer<ProductDetailsSelectionWidget> alive(this);
  // The flag feeds canAddProductsToCheck, and the immediate rebuild shows the saving state before
  // the callback runs. Each later exit has to clear it, or the selector would remain in that
  // state.
  _isSaving = true;
  rebuild();
  hideKeyboards();
  ProductPtr edited = _productBeingEdited;
  edited->productComments = _commentText;
  if (const auto category = _model.getProductConstructorCategory(*edited)) {
    edited->constructorId = QStringLiteral("1");
    edited->categoryNameForPrinting = category->name;
  }
  // A separate copy takes the codes and the flag, so the working line keeps its own if validation
  // or the callback fails.
  ProductPtr result = edited->makeCopy();
  const bool tapSale = !_check && tapSaleEnabled();
  result->ignoreMarkCheckError = tapSale ? false : _ignoreMarkCheckError;
  if (tapSale && _kegCode) {
    // A draught sale repeats the one keg code for each whole unit: quantity 3 gives three entries,
    // 2.7 gives two and 0.5 gives none. The entries share one code object. The max keeps a
    // negative quantity from becoming a huge size_t.
    result->kmCodesObjects.assign(size_t(std::max<qint64>(0, qint64(std::trunc(result->quantityValue())))), _kegCode);
  } else {
    result->kmCodesObjects = _scannedCodes;
  }
  const CheckPtr check = checkOfLine();
  if (check && pricing::PricingEngine::usesStackedDiscounts(*check)) {
    QString error;
    bool failed = false;
    if (result->appliedDiscounts) {
      for (const auto& d : *result->appliedDiscounts) {
        if (!d) continue;
        // A discount picked at quantity 1 follows the line when it is raised to 3, so its applied
        // quantity becomes 3. One with an applied quantity of 0 keeps it. The stored total is
        // dropped in both cases, as it may belong to another quantity.
        if (d->appliedQuantity.toDouble() > 0 && result->quantity) d->appliedQuantity = *result->quantity;
        d->appliedTotalCents.reset();
      }
    }
    try {
      // Comes after the quantities above are aligned, so the model judges the selection as it will
      // be handed over.
      _model.validateProductDiscountSelection(check, result);
    } catch (const std::exception& e) {
      failed = true;
      error = QString::fromUtf8(e.what());
    }
    if (failed) {
      if (alive) {
        _isSaving = false;
        rebuild();
      }
      auto dialog = DialogManager::showErrorDialog(QStringLiteral("Не удалось применить акции: ") + error);
      co_await std::move(dialog);
      co_return;
    }
  }
  // Computed before the callback runs, while the current check does not yet contain this change.
  auto diff = std::make_shared<Json>(_check ? Json::object()
                                            : _model.generateProductDiffWithCurrentCheck(*result, edited->uniqueIdInCheck));
  ProductSelectionCallback callback = _onAction;
  // The exception is held back so that the saving state is released first, then raised again for
  // whoever awaits confirm.
  std::exception_ptr raised;
  if (callback) {
    try {
      auto task = callback(ProductSelectionAction{QStringLiteral("upsert"), diff, result});
      co_await std::move(task);
    } catch (...) {
      raised = std::current_exception();
    }
  }
  if (alive) {
    _isSaving = false;
    markNeedsRebuild();
  }
  if (raised) std::rethrow_exception(raised);
}

// ---- The view ---------------------------------------------------------------------------

void ProductDetailsSelectionWidget::rebuild() {
  if (!_productBeingEdited) return;
  // Refreshed first because the button rules read this snapshot and not the model.
  _permissions = _readPermissions();
  _prepareForBuild();
  const bool wide = _wide();
  const sales::Product& line = *_productBeingEdited;
  // One engine per build: it copies the loaded lists.
  const pricing::PricingEngine engine = _model.checkEditingPricingEngine();
  _availableDiscounts = _check ? std::vector<std::shared_ptr<sales::Discount>>()
                               : engine.getDiscountsAvailableForProduct(line);
  // A codes-only line shows its stored price, the discounted one if present, else the plain one,
  // else 0. Any other line shows the engine's price before discounts.
  const double price = markingOnly()
                           ? sales::valueOr0(line.priceWithDiscounts ? line.priceWithDiscounts : line.price)
                           : engine.getProductPriceWithoutDiscount(line);
  _title->setFont(theme::font(wide ? 20 : 17, QFont::DemiBold));
  _title->setText(line.name + QStringLiteral(" - ") + sales::quantityNumber(price).toString() + u' ' +
                  _currencySymbol());
  _rebuildKeys();
  _rebuildSections();
  // Empty space of half the window height plus 80 lets the last sections scroll up out of the
  // lower half: a window 1280 high gives 720, the fallback of 800 gives 480.
  _bottomPad->setFixedHeight((window() ? window()->height() : 800) / 2 + 80);
}

}  // namespace zelmora::ui
