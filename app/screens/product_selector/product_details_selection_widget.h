#pragma once
// The product selector: the panel of the orders page in which one check line
// is configured (quantity, portions, modifier options, line discounts, a
// comment, a gift certificate's buyer data) before the orders page writes it
// into a check. The selector never changes a check itself: it hands its
// result to the caller through onAction.
//
// Two contexts: the terminal's current check (permissions, serving and guest
// follow the app-wide state), or a given check (a reservation's preorder)
// with its own serving and guest, its organization's prices, every
// permission granted and neither discounts, marking codes nor keg.
//
// Controls by object name: "selectorTitle", "productInfoButton",
// "selectorCloseButton", "deleteLineButton", "quantityMinus", "quantityField",
// "quantityPlus", "confirmLineButton", "lineCommentField", "portion0".."portion2"
// and "portionCustom", "giftCertificatePurchaseFields", "productExpiryPills";
// per group "groupHeader:<realId>" (tap to open), per option
// "optionMinus:<group realId>:<option name>", "optionPlus:…", "optionText:…";
// per discount "discountMinus:<_id>", "discountPlus:<_id>", "discountText:<_id>".

#include "components/screen.h"
#include "keyboard/keyboard_fwd.h"
#include "records/sales_fwd.h"
#include "state/app_state_model_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;
class QScrollArea;
class QLabel;
class QPushButton;

namespace zelmora::ui {

class MarkingCodeCheck;

// The result the selector hands over.
struct ProductSelectionAction {
  QString action;                              // "upsert", "delete" or "close"
  // "upsert" only: the change description for the operation (an empty map
  // for a given check); null otherwise.
  std::shared_ptr<Json> diff;
  std::shared_ptr<sales::Product> newProduct;  // "upsert" and "delete"; null for "close"
};
// Awaited for "upsert"; an error it raises reaches the confirm's caller.
using ProductSelectionCallback = std::function<QCoro::Task<void>(ProductSelectionAction)>;

class ProductDetailsSelectionWidget final : public Screen {
  Q_OBJECT

 public:
  using CheckPtr = std::shared_ptr<sales::Check>;
  using ProductPtr = std::shared_ptr<sales::Product>;
  using CodePtr = std::shared_ptr<sales::CheckedKmCode>;

  // Current-check context.
  ProductDetailsSelectionWidget(AppStateModel& model, ProductPtr product, ProductSelectionCallback onAction,
                                QWidget* parent = nullptr);
  // Given-check context: `check` is not the current check.
  ProductDetailsSelectionWidget(AppStateModel& model, CheckPtr check, std::optional<double> servingNumber,
                                std::optional<double> tablePersonNumber, ProductPtr product,
                                ProductSelectionCallback onAction, QWidget* parent = nullptr);
  ~ProductDetailsSelectionWidget() override;

  // Loads another product or line into the open selector.
  void reloadProduct(ProductPtr product);
  // The confirm button's rule and the delete button's rule.
  bool canAddProductsToCheck();
  bool canRemoveProductsFromCheck();
  bool areModifiersCorrect() const;
  // The confirm button: hands the configured line over as "upsert".
  QCoro::Task<void> confirm();
  // The delete button and the close icon.
  void deleteLine();
  void close();
  // The product page of the line.
  void openProductPage();
  // Hides the quantity field's on-screen keyboard (the orders page calls it too).
  void hideKeyboards();
  // The orders page hands over a scanned code that resolved to this line
  // (marking codes; the scanner's part fills it).
  QCoro::Task<void> proceedWithScannedBarcode(QString code);

  // Quantity keys (also driven by tests).
  void increaseQuantity();
  void decreaseQuantity();
  void setQuantityText(const QString& text);
  void pickPortion(double portion);
  void setCommentText(const QString& text);
  // Plus and minus on an option and a discount, and a group's header tap.
  void changeOption(const std::shared_ptr<sales::Modifier>& group,
                    const std::shared_ptr<sales::ModifierOption>& option, int delta);
  void toggleGroup(const std::shared_ptr<sales::Modifier>& group);
  void selectDiscount(const std::shared_ptr<sales::Discount>& discount, bool selected);

  // The working copy of the line and the state the view shows.
  const ProductPtr& productBeingEdited() const { return _productBeingEdited; }
  bool isGivenCheck() const { return bool(_check); }
  bool isSaving() const { return _isSaving; }
  QString quantityText() const { return _quantityText; }
  QString commentText() const { return _commentText; }
  // The check the line belongs to: the given check, else the current one.
  CheckPtr checkOfLine() const;

  // Marking codes and keg of the line (filled by the scanner's part).
  bool markingOnly() const;
  bool tapSaleEnabled() const;
  const std::vector<CodePtr>& scannedCodes() const { return _scannedCodes; }
  const CodePtr& kegCode() const { return _kegCode; }
  bool isCheckingCode() const { return _isCheckingCode; }
  bool ignoreMarkCheckError() const { return _ignoreMarkCheckError; }
  // The marking check the selector hosts (its members mirror it).
  MarkingCodeCheck* markingCheck() const { return _marking; }

  // The eight permission and selection fields as last refreshed.
  struct Permissions {
    bool canRemoveFromCheck = false;
    bool canRemoveFromServing = false;
    bool canAddToCheck = false;
    bool canAddToServing = false;
    bool checkAllowsChanges = false;
    std::optional<double> selectedServingNumber;
    std::optional<double> selectedTablePersonNumber;
    bool isTableCheck = false;
    bool operator==(const Permissions&) const = default;
  };
  const Permissions& permissions() const { return _permissions; }
  // Refreshes the permission fields and runs the build preparation now.
  void refreshNow();
  // The wide layout: the window's shortest side above 1000, or landscape.
  bool wideLayout() const;

  // Opens the product page of a line (the product page's owner installs it).
  using ProductPageOpener = std::function<void(QWidget* context, ProductPtr line)>;
  static ProductPageOpener& productPageOpener();

 protected:
  void rebuild() override;

 private:
  void _init();
  void _buildSkeleton();
  void _rebuildKeys();
  void _rebuildSections();
  QWidget* _buildModifiersWithWrapper(bool wide);
  QWidget* _buildAvailableModifiers(bool wide);
  QWidget* _buildDiscountsWithWrapper(bool wide);
  QWidget* _buildAvailableDiscounts(bool wide);
  QWidget* _buildProductComments();
  keyboard::VirtualKeyboardTextField* _buildQuantityField(bool wide);
  void _recreateLineParts();
  bool _discountsShown();
  bool _discountEditingAllowed();
  QCoro::Task<void> _selectDiscount(CheckPtr check, std::shared_ptr<sales::Discount> discount, bool selected);
  QCoro::Task<void> _hand(ProductSelectionAction result);
  Permissions _readPermissions() const;
  void _prepareForBuild();
  void _prepareProductModifiers();
  void _setQuantity(std::optional<double> value);
  void _showQuantity();
  bool _wide() const;
  bool _phone() const;
  QString _currencySymbol() const;
  QString _terminalOrganizationId() const;

  AppStateModel& _model;
  CheckPtr _check;
  std::optional<double> _servingNumber;
  std::optional<double> _tablePersonNumber;
  ProductPtr _product;
  ProductSelectionCallback _onAction;

  ProductPtr _productBeingEdited;
  Permissions _permissions;
  QString _quantityText;
  QString _commentText;
  std::vector<CodePtr> _scannedCodes;
  CodePtr _kegCode;
  std::optional<QString> _codeUnderCheck;
  bool _isCheckingCode = false;
  std::optional<bool> _codeCheckPassed;
  std::optional<QString> _codeCheckMessage;
  bool _ignoreMarkCheckError = false;
  bool _isSaving = false;
  // The discounts assigned to the line, as of the last build.
  std::vector<std::shared_ptr<sales::Discount>> _availableDiscounts;

  QVBoxLayout* _root = nullptr;
  QWidget* _card = nullptr;
  // The marking check, its panel and list (kept across rebuilds: the camera keeps running).
  MarkingCodeCheck* _marking = nullptr;
  QWidget* _markingBox = nullptr;
  void _installMarking();
  void _syncMarking();
  void _placeMarking(QVBoxLayout* layout);
  QLabel* _title = nullptr;
  QWidget* _keysRow = nullptr;
  QWidget* _minusHost = nullptr;
  QWidget* _plusHost = nullptr;
  QPushButton* _deleteButton = nullptr;
  QPushButton* _confirmButton = nullptr;
  QScrollArea* _scroll = nullptr;
  QVBoxLayout* _body = nullptr;
  QWidget* _pillsHost = nullptr;
  QWidget* _giftHost = nullptr;
  QWidget* _sectionsHost = nullptr;
  QWidget* _bottomPad = nullptr;
  std::unique_ptr<keyboard::KeyboardTextController> _quantityController;
  std::unique_ptr<keyboard::KeyboardTextController> _commentController;
  QPointer<keyboard::VirtualKeyboardTextField> _quantityField;
  QPointer<keyboard::VirtualKeyboardTextField> _commentField;
  bool _quantityFieldWide = false;
};

}  // namespace zelmora::ui
