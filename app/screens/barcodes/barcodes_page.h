#pragma once
// The barcode binding page: every barcode of an organization's products, one
// row each, that staff delete, add (bound to an existing product or to one to
// be created with a name and a price), type or take from the hardware
// scanner, and send to the cloud as one set.

#include "components/page_screen.h"
#include "keyboard/keyboard_fwd.h"
#include "screens/barcodes/barcode_rows.h"
#include "screens/common/screen_forward.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zelmora::catalog {
class ProductsRepository;
}

namespace zelmora::ui {

class LoadingButton;
class LongListSelectorWidget;
class SoundPlayer;

// One row of the page. It keeps its own copies of the row's values and hands
// the page the whole row on every change.
class BarcodeListItemWidget final : public QWidget {
  Q_OBJECT

 public:
  using ChangeCallback = std::function<void(const Json& row, bool fromScanner)>;

  BarcodeListItemWidget(AppStateModel& model, const Json& row, std::function<void()> onDelete,
                        ChangeCallback onChange, QWidget* parent = nullptr);
  ~BarcodeListItemWidget() override;

  // The page's last scan, handed over at every repaint: the barcode field
  // takes it while it has the focus.
  void receiveLastScan(const std::optional<QString>& scan);

  void barcodeChanged(const QString& text, bool fromScanner = false);
  void productNameChanged(const QString& text);
  void productPriceChanged(const QString& text);
  // Reports the row when it has a barcode.
  void updateParent();
  // Turns link mode (or create mode) on; the other goes off.
  void setLinkMode(bool link);
  void chooseProduct(const Json& item);

  bool createMode() const { return _createMode; }
  bool linkMode() const { return _linkMode; }
  const std::optional<QString>& productId() const { return _productId; }
  keyboard::VirtualKeyboardTextField* barcodeField() const { return _barcodeField; }
  keyboard::VirtualKeyboardTextField* productNameField() const { return _nameField; }
  keyboard::VirtualKeyboardTextField* productPriceField() const { return _priceField; }
  keyboard::KeyboardTextController* barcodeText() const { return _barcodeText; }
  keyboard::KeyboardTextController* productNameText() const { return _nameText; }
  keyboard::KeyboardTextController* productPriceText() const { return _priceText; }
  LongListSelectorWidget* productPicker() const { return _picker; }
  QCheckBox* createSwitch() const { return _createSwitch; }
  QCheckBox* linkSwitch() const { return _linkSwitch; }
  QPushButton* deleteButton() const { return _delete; }
  QLabel* productNameLabel() const { return _title; }

 Q_SIGNALS:
  // The barcode field got the focus (a scan may be waiting for it).
  void barcodeFocused();

 private:
  void report(bool fromScanner);
  void layOut();

  AppStateModel& _model;
  std::function<void()> _onDelete;
  ChangeCallback _onChange;
  std::optional<QString> _barcode;
  std::optional<QString> _productName;
  std::optional<QString> _productId;
  std::optional<double> _productPrice;
  bool _createMode = true;
  bool _linkMode = false;
  QLabel* _title = nullptr;
  keyboard::KeyboardTextController* _barcodeText = nullptr;
  keyboard::KeyboardTextController* _nameText = nullptr;
  keyboard::KeyboardTextController* _priceText = nullptr;
  keyboard::VirtualKeyboardTextField* _barcodeField = nullptr;
  keyboard::VirtualKeyboardTextField* _nameField = nullptr;
  keyboard::VirtualKeyboardTextField* _priceField = nullptr;
  QPushButton* _delete = nullptr;
  QWidget* _modes = nullptr;
  QCheckBox* _createSwitch = nullptr;
  QCheckBox* _linkSwitch = nullptr;
  QWidget* _createFields = nullptr;
  QWidget* _pickerBox = nullptr;
  LongListSelectorWidget* _picker = nullptr;
};

class BarcodesPage final : public PageScreen {
  Q_OBJECT

 public:
  explicit BarcodesPage(AppStateModel& model, QWidget* parent = nullptr);
  ~BarcodesPage() override;

  // Reloads the products from the cloud whatever hash is stored, then shows
  // the organization's barcodes.
  QCoro::Task<void> loadProducts();
  // The hardware scanner's handler (the text as the host sent it).
  void onBarcodeScanned(const QString& text);
  bool isBarcodeFormValid() const;
  QCoro::Task<void> saveBarcodes();
  void addBarcodeItemStub();
  QString getOrganizationNameFromId(const std::optional<QString>& organizationId) const;
  // Without a terminal: the action sheet of the loaded organizations.
  QCoro::Task<void> chooseOrganization();
  void setOrganization(const QString& organizationId);

  const BarcodeRows& rows() const { return _rows; }
  const std::optional<QString>& organizationId() const { return _organizationId; }
  const std::optional<QString>& lastScan() const { return _lastScan; }
  bool loading() const { return _loading; }
  bool hasError() const { return _error; }
  const QString& errorText() const { return _errorText; }
  bool success() const { return _success; }
  // The views of the rows, one per row (hidden rows' views are not shown).
  const QList<QPointer<BarcodeListItemWidget>>& rowViews() const { return _views; }
  QWidget* organizationField() const { return _organizationField; }
  QLabel* organizationName() const { return _organizationName; }
  QPushButton* addButton() const { return _add; }
  LoadingButton* saveButton() const { return _save; }
  QLabel* errorBox() const { return _errorBox; }
  QLabel* successBox() const { return _successBox; }

 protected:
  void rebuild() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void replaceRows(BarcodeRows rows);
  void rowChanged(int index, const Json& row, bool fromScanner);
  void deleteRow(int index);
  void syncRowViews();
  void handOverLastScan();

  AppStateModel& _model;
  std::unique_ptr<catalog::ProductsRepository> _products;
  SoundPlayer* _player;
  std::optional<QString> _organizationId;
  BarcodeRows _rows;
  std::optional<QString> _lastScan;
  bool _loading = true;
  bool _error = false;
  QString _errorText;
  bool _success = false;

  QWidget* _organizationField = nullptr;
  QLabel* _organizationName = nullptr;
  QWidget* _chevron = nullptr;
  QWidget* _rowsBox = nullptr;
  QVBoxLayout* _rowsLayout = nullptr;
  QList<QPointer<BarcodeListItemWidget>> _views;
  QPushButton* _add = nullptr;
  QLabel* _errorBox = nullptr;
  QLabel* _successBox = nullptr;
  LoadingButton* _save = nullptr;
};

}  // namespace zelmora::ui
