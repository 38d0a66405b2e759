#pragma once
// The page through which staff receive a supplier's shipment. Its
// introduction explains the three ways in (photos of the document's pages,
// the QR code of a fiscal receipt, entering the data by hand) and collects
// the photos to send for recognition; its form is where a shipment is
// entered, checked and saved. As the reception hub (RecognitionOperationsPage)
// it shows the recognition operations above the introduction and opens the
// form in a page of its own. Opened with a recognised operation, it starts in
// the form, filled with what the cloud recognised.
//
// A recognition request is made once: after one whose outcome is not known,
// Send reuses its technical id and the links already uploaded, as long as the
// photos are the same. Send works on a snapshot of the photos, which cannot
// be removed while a request runs. A shipment is saved once (ShipmentSaving);
// the page cannot be left while it saves.

#include "components/page_screen.h"
#include "keyboard/keyboard_fwd.h"
#include "records/recognition_operation.h"
#include "services/shipments/shipment_form.h"
#include "services/stock/stock_document_submission.h"
#include "state/app_state_model_fwd.h"
#include "utils/clock.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QHBoxLayout;

namespace zelmora::shipments {
class ShipmentSaving;
}

namespace zelmora::stock {
class RecognitionOperationsRepository;
}

namespace zelmora::sales {
class MeasurementItem;
}

namespace zelmora::catalog {
class Ingredient;
}

namespace zelmora::ui {

class DateWheelPicker;
class Route;
class LoadingButton;
class LoadingWidget;
class LongListSelectorWidget;
class RecognitionOperationsList;
class ShipmentItemWidget;
class StockChoiceBox;
class StockWarehouseSelector;

class ShipmentScanDocumentPage : public PageScreen {
  Q_OBJECT

 public:
  static constexpr qint64 savedCloseDelayMs = 2000;
  static constexpr qint64 requestCloseDelayMs = 500;

  struct Options {
    std::function<void()> onFinished;
    std::shared_ptr<const stock::RecognitionOperation> recognitionOperation;
    bool showOperations = false;
    bool startInForm = false;
    std::optional<stock::KeptDocument> keptShipment;  // a shipment whose save a restart cut short
  };

  ShipmentScanDocumentPage(AppStateModel& model, Options options, QWidget* parent = nullptr);
  ~ShipmentScanDocumentPage() override;

  // Image files for tests, instead of the open-file dialog: the path, or an
  // empty text for a cancelled pick. Null restores the dialog.
  static void setImagePicker(std::function<QString(QWidget*)> picker);

  // ---- state ----
  bool isLoading() const { return _isLoading; }
  bool isFormMode() const { return _isFormMode; }
  bool isFromRecognition() const { return _isFromRecognition; }
  bool hasError() const { return _hasError; }
  const std::optional<QString>& errorMessage() const { return _errorMessage; }
  bool isSaved() const { return _isSaved; }
  const Json& photos() const { return _photos; }
  const std::optional<QString>& lastPhotoPath() const { return _lastPhotoPath; }
  const std::optional<QString>& uploadError() const { return _uploadError; }
  shipments::ShipmentForm& form() { return _form; }
  const Options& options() const { return _options; }

  // ---- actions ----
  QCoro::Task<void> uploadPhoto();
  // Removes the photo at `index` (not while a request runs) and renumbers the rest.
  void removePhoto(int index);
  QCoro::Task<void> createRecognitionRequest();
  QCoro::Task<void> createRecognitionRequestForCheck(QString code);
  void openCheckScan();
  void openManualEntry();
  QCoro::Task<void> save();
  Route* showImage(int index);
  // Reloads the hub's operations list with its pull indicator.
  void reloadOperations();
  // The hub's operations list; none elsewhere.
  RecognitionOperationsList* operationsList() const;

  // ---- derived ----
  QString getBusinessUnitNameFromId(const QString& id) const;
  // The recognised rows the form's lines are made of, in their order.
  Json getRecognitionIngredients() const;
  std::vector<std::shared_ptr<sales::MeasurementItem>> getAvailableMeasurementItemsForIngredient(
      const catalog::Ingredient* ingredient) const;
  std::optional<double> getPreviousCostDiff(std::optional<double> cost, std::optional<double> previousCost,
                                            std::optional<double> tax, std::optional<double> quantity,
                                            const std::optional<QString>& ingredientName,
                                            const std::optional<QString>& measurementItemId) const;
  bool areShipmentItemsOverpriced() const;
  bool areShipmentItemsUnderpriced() const;
  bool isShipmentValid() const;

  // ---- what it shows ----
  QWidget* introduction() const { return _intro; }
  QScrollArea* formView() const { return _formScroll; }
  QWidget* successBanner() const { return _success; }
  QLabel* uploadErrorLabel() const { return _uploadErrorLabel; }
  QPushButton* photoTile() const { return _photoTile; }
  QPushButton* qrTile() const { return _qrTile; }
  QPushButton* manualTile() const { return _manualTile; }
  QWidget* photoBox() const { return _photoBox; }
  QLabel* photoTitle() const { return _photoTitle; }
  std::vector<QPushButton*> thumbnails() const;
  LoadingButton* sendButton() const { return _send; }
  QWidget* recognitionBanner() const { return _recognitionBanner; }
  QPushButton* pdfLink() const { return _pdfLink; }
  DateWheelPicker* dateWheel() const { return _dateWheel; }
  keyboard::VirtualKeyboardTextField* documentNumberField() const { return _numberField; }
  keyboard::VirtualKeyboardTextField* hourField() const { return _hourField; }
  keyboard::VirtualKeyboardTextField* minuteField() const { return _minuteField; }
  keyboard::VirtualKeyboardTextField* ndsField() const { return _ndsField; }
  keyboard::VirtualKeyboardTextField* deliveryField() const { return _deliveryField; }
  keyboard::KeyboardTextController* documentNumberController() const { return _number.get(); }
  keyboard::KeyboardTextController* hourController() const { return _hour.get(); }
  keyboard::KeyboardTextController* minuteController() const { return _minute.get(); }
  keyboard::KeyboardTextController* ndsController() const { return _nds.get(); }
  keyboard::KeyboardTextController* deliveryController() const { return _delivery.get(); }
  QLabel* dateWarning() const { return _dateWarning; }
  StockChoiceBox* organizationBox() const { return _organizationBox; }
  StockWarehouseSelector* warehouseSelector() const { return _warehouseSelector; }
  StockChoiceBox* businessUnitBox() const { return _businessUnitBox; }
  LongListSelectorWidget* supplierSelector() const { return _supplier; }
  StockChoiceBox* categoryBox() const { return _categoryBox; }
  QPushButton* paidSwitch() const { return _paidSwitch; }
  std::vector<ShipmentItemWidget*> lineEditors() const;
  QPushButton* addLineButton() const { return _addLine; }
  QLabel* totalLabel() const { return _total; }
  QPushButton* deliveryToggle() const { return _deliveryToggle; }
  QLabel* saveErrorBox() const { return _saveError; }
  QLabel* overpricedBox() const { return _overpriced; }
  QLabel* underpricedBox() const { return _underpriced; }
  LoadingButton* confirmButton() const { return _confirm; }

  // The form's reactions, as its controls make them.
  void chooseOrganization(const QString& id);
  void chooseWarehouse(const QString& id);
  void chooseBusinessUnit(const QString& id);
  void chooseSupplier(const Json& item);
  void chooseCategory(const QString& id);
  void chooseDate(QDate date);
  void addShipmentItemStub();
  void lineChanged(std::size_t index, Json line);
  void lineRemoved(std::size_t index);
  void toggleDeliveryIncluded();
  // Whether the pdf link was opened (only https links are).
  bool openPdfLink();

 protected:
  void rebuild() override;
  void setLoading(bool loading);

 private:
  struct PendingRequest;

  void initForm();
  void fillFromKept(const Json& shipment);
  QWidget* buildIntroduction();
  QWidget* buildForm();
  void resetFormView();
  void refreshIntroduction();
  void refreshPhotos();
  void refreshForm();
  void refreshTexts();
  void syncLines();
  void refreshStaleLines();
  QWidget* makeLineEditor(std::size_t index);
  void _recognitionRequestCreated(bool clearImages);
  // After `delayMs` the page runs onFinished and closes its route.
  void finishAfter(qint64 delayMs);
  keyboard::VirtualKeyboardTextField* field(keyboard::KeyboardTextController* controller, const QString& placeholder,
                                            std::optional<QString> pattern, std::function<void(const QString&)> changed,
                                            const char* name);

  AppStateModel& _model;
  Options _options;
  shipments::ShipmentForm _form;
  std::unique_ptr<stock::RecognitionOperationsRepository> _recognition;
  std::unique_ptr<shipments::ShipmentSaving> _saving;  // made on the first save
  std::unique_ptr<PendingRequest> _pending;

  bool _isLoading = false;
  bool _isFormMode = false;
  bool _isFromRecognition = false;
  bool _hasError = false;
  std::optional<QString> _errorMessage;
  std::optional<QString> _uploadError;  // shown on the introduction until the next Send
  bool _isSaved = false;
  Json _photos = Json::array();
  std::optional<QString> _lastPhotoPath;
  std::optional<QString> _restoredRecognitionId;
  std::optional<QString> _restoredRecognitionNumber;
  Clock::TimerId _finishTimer = 0;
  bool _sentOnce = false;

  std::unique_ptr<keyboard::KeyboardTextController> _number;
  std::unique_ptr<keyboard::KeyboardTextController> _nds;
  std::unique_ptr<keyboard::KeyboardTextController> _delivery;
  std::unique_ptr<keyboard::KeyboardTextController> _hour;
  std::unique_ptr<keyboard::KeyboardTextController> _minute;

  QStackedWidget* _stack = nullptr;
  QScrollArea* _introScroll = nullptr;
  QPointer<RecognitionOperationsList> _operationsList;
  QWidget* _intro = nullptr;
  QLabel* _guideTitle = nullptr;
  QLabel* _guideText = nullptr;
  QLabel* _guideInfo = nullptr;
  QLabel* _success = nullptr;
  QLabel* _uploadErrorLabel = nullptr;
  QPushButton* _photoTile = nullptr;
  QPushButton* _qrTile = nullptr;
  QPushButton* _manualTile = nullptr;
  QWidget* _photoBox = nullptr;
  QLabel* _photoTitle = nullptr;
  QHBoxLayout* _thumbRow = nullptr;
  QStringList _thumbPaths;  // what the strip shows
  LoadingButton* _send = nullptr;
  LoadingWidget* _introSpinner = nullptr;

  QScrollArea* _formScroll = nullptr;
  QWidget* _recognitionBanner = nullptr;
  QLabel* _recognitionText = nullptr;
  QPushButton* _pdfLink = nullptr;
  DateWheelPicker* _dateWheel = nullptr;
  keyboard::VirtualKeyboardTextField* _numberField = nullptr;
  keyboard::VirtualKeyboardTextField* _hourField = nullptr;
  keyboard::VirtualKeyboardTextField* _minuteField = nullptr;
  keyboard::VirtualKeyboardTextField* _ndsField = nullptr;
  keyboard::VirtualKeyboardTextField* _deliveryField = nullptr;
  QLabel* _dateWarning = nullptr;
  StockChoiceBox* _organizationBox = nullptr;
  StockWarehouseSelector* _warehouseSelector = nullptr;
  StockChoiceBox* _businessUnitBox = nullptr;
  LongListSelectorWidget* _supplier = nullptr;
  QVBoxLayout* _supplierSlot = nullptr;
  StockChoiceBox* _categoryBox = nullptr;
  QPushButton* _paidSwitch = nullptr;
  QVBoxLayout* _linesLayout = nullptr;
  std::vector<std::shared_ptr<Json>> _lineMaps;
  std::vector<QPointer<ShipmentItemWidget>> _lineEditors;
  std::set<std::size_t> _staleLines;  // editors out of sight whose line changed
  QPushButton* _addLine = nullptr;
  LoadingWidget* _addSpinner = nullptr;
  QLabel* _total = nullptr;
  QLabel* _deliveryTitle = nullptr;
  QPushButton* _deliveryToggle = nullptr;
  QLabel* _saveError = nullptr;
  QLabel* _overpriced = nullptr;
  QLabel* _underpriced = nullptr;
  LoadingButton* _confirm = nullptr;
};

// The reception hub: the page in hub mode, opened from the shipments page.
// `onShipmentSaved` runs after a shipment entered from it was saved.
class RecognitionOperationsPage final : public ShipmentScanDocumentPage {
  Q_OBJECT

 public:
  RecognitionOperationsPage(AppStateModel& model, std::function<void()> onShipmentSaved, QWidget* parent = nullptr);
  const std::function<void()>& onShipmentSaved() const { return _onShipmentSaved; }

 private:
  std::function<void()> _onShipmentSaved;
};

}  // namespace zelmora::ui
