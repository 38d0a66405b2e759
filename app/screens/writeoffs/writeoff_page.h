#pragma once
// The write-off form: the document date, the organization (chosen only by a
// staff member without a terminal), the warehouse, the reason, a comment and
// the rows, each with a photo taken in the page's own camera view. Every row
// is sent as a write-off of its own; the rows recorded stay recorded, and
// from the first send until the last row is recorded the whole form (rows,
// photos, built write-offs, sent flags, header) is kept in the local store,
// so after a restart the write-offs page opens it again and the retry sends
// only what the cloud has not confirmed, under the same technical names.

#include "components/page_screen.h"
#include "keyboard/keyboard_fwd.h"
#include "services/stock/stock_document_submission.h"
#include "services/stock/warehouse_report.h"
#include "services/stock/writeoff_form_rules.h"
#include "state/app_state_model_fwd.h"
#include "utils/clock.h"
#include "utils/date_time.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace zelmora::stock {
class WarehousesRepository;
class WriteoffsRepository;
}  // namespace zelmora::stock

namespace zelmora::ui {

class CameraFrameSource;
class LoadingButton;
class LoadingWidget;
class StockChoiceBox;
class StockDocumentDateTimePicker;
class StockWarehouseSelector;
class WriteoffItemWidget;
class CameraCaptureView;
class CameraShutterButton;

class WriteoffPage final : public PageScreen {
  Q_OBJECT

 public:
  static constexpr qint64 closeDelayMs = 2000;
  static constexpr qint64 shutterDelayMs = 100;
  // The name the kept form goes by in the local store.
  static constexpr const char* keptKind = "writeoffForm";

  // `kept`: a form a restart left with rows not yet recorded.
  WriteoffPage(AppStateModel& model, std::function<void()> callback,
               std::optional<stock::KeptDocument> kept = std::nullopt, QWidget* parent = nullptr);
  ~WriteoffPage() override;

  // The oldest kept form of the cloud, or none.
  static std::optional<Json> keptForm(const QString& cloudPrefix);
  // The key this form is kept under.
  const QString& keptKey() const { return _kept->key(); }

  // ---- state, as the tests read it ----
  bool isBusy() const { return _busy; }
  bool isSuccess() const { return _success; }
  bool sendingStarted() const { return _sendingStarted; }
  bool reportLoading() const { return _reportLoading; }
  bool hasReport() const { return _report != nullptr; }
  int reportRequestNumber() const { return _reportRequest; }
  const std::optional<QString>& errorText() const { return _errorText; }
  const std::optional<QString>& organizationId() const { return _organizationId; }
  const std::optional<QString>& warehouseId() const { return _warehouseId; }
  const std::optional<QString>& reasonId() const { return _reasonId; }
  const DateTime& documentDate() const { return _date; }
  const stock::WriteoffRows& rows() const { return _rows; }
  std::shared_ptr<stock::WriteoffDraftItem> photoTarget() const { return _photoTarget; }
  CameraFrameSource* camera() const;
  std::vector<WriteoffItemWidget*> rowWidgets() const;

  StockDocumentDateTimePicker* datePicker() const { return _picker; }
  StockChoiceBox* organizationBox() const { return _organizationBox; }
  StockChoiceBox* reasonBox() const { return _reasonBox; }
  keyboard::VirtualKeyboardTextField* commentField() const { return _commentField; }
  QPushButton* addRowButton() const { return _addRow; }
  QPushButton* retryReportButton() const { return _retryReport; }
  LoadingButton* sendButton() const { return _send; }
  QLabel* errorLabel() const { return _error; }
  QLabel* successBox() const { return _successBox; }
  QLabel* sentCounter() const { return _sentCounter; }
  QWidget* progressBlock() const { return _progress; }
  QLabel* progressCounter() const { return _progressCounter; }
  QProgressBar* progressBar() const { return _progressBar; }
  QWidget* cameraView() const { return _cameraView; }
  QWidget* shutterButton() const;
  QPushButton* cameraAction() const { return _cameraAction; }
  QScrollArea* scrollArea() const { return _scroll; }

  // ---- the rules ----
  bool photosRequired() const;
  bool allPhotosReady() const;
  bool photosValid() const;
  bool isWriteoffValid() const;
  double availableForItem(const stock::WriteoffDraftItem& row) const;
  // What the row shows as available: none while there is no limit.
  std::optional<double> availableShown(std::size_t index) const;

  // ---- the operations ----
  void chooseOrganization(const QString& id);
  void chooseWarehouse(const QString& id);
  void chooseReason(const QString& id);
  void addRow();
  void removeRow(std::size_t index);
  QCoro::Task<void> loadReport();
  // A report as loaded (none: the load failed); ends the loading.
  void applyReport(std::optional<Json> report);
  QCoro::Task<void> startPhoto(std::shared_ptr<stock::WriteoffDraftItem> row);
  QCoro::Task<void> makePhoto();
  // The shutter released: the picture 100 ms later.
  void shutterReleased();
  QCoro::Task<void> sendWriteoffs();
  // The back button: closes the camera view, asks before leaving a form not all sent.
  void requestBack();

 protected:
  void rebuild() override;
  void showEvent(QShowEvent* event) override;

 private:
  void buildForm();
  void buildCameraView();
  QWidget* makeRowWidget(const std::shared_ptr<stock::WriteoffDraftItem>& row, int index);
  void refreshForm();
  void refreshHeader();
  void refreshRows();
  void refreshBottom();
  void refreshRoute();
  void refreshTitle();
  void setBusy(bool busy);
  void closeCameraView();
  void fill(const Json& kept);
  Json keptHeader() const;
  static Json keptFormJson(const Json& header, const stock::WriteoffRows& rows);
  QCoro::Task<bool> keepForm();
  std::shared_ptr<stock::WriteoffsRepository> writeoffsRepository();
  std::optional<QString> stockWarehouseId() const;
  stock::WriteoffUnitWeight unitWeight() const;
  void buildPickerLists();

  AppStateModel& _model;
  std::function<void()> _callback;
  bool _busy = false;
  DateTime _date;
  bool _dateValid = true;
  bool _reportLoading = true;
  bool _success = false;
  bool _sendingStarted = false;
  bool _restored = false;
  bool _firstFrame = false;
  bool _allowWithoutPhoto = false;
  std::optional<QString> _errorText;
  std::optional<QString> _organizationId;
  std::optional<QString> _warehouseId;
  std::optional<QString> _reasonId;
  std::optional<QString> _comment;
  std::shared_ptr<const stock::WarehouseReportIndex> _report;
  int _reportRequest = 0;
  bool _reportWantsWarehouse = false;  // the last report was asked for with no warehouse known
  stock::WriteoffRows _rows;
  std::shared_ptr<stock::WriteoffsRepository> _writeoffsRepository;
  std::unique_ptr<stock::WarehousesRepository> _warehouses;
  // Held while the page lives; a send that outlives it goes on under the key, and the
  // write-offs page may open the form again meanwhile: rows go out under their first names.
  std::unique_ptr<const stock::KeptKeyHold> _kept;
  QPointer<CameraFrameSource> _camera;
  std::shared_ptr<stock::WriteoffDraftItem> _photoTarget;
  bool _shutterPressed = false;
  Clock::TimerId _closeTimer = 0;
  std::shared_ptr<const Json> _ingredientItems;
  std::shared_ptr<const Json> _productItems;

  QStackedWidget* _stack = nullptr;
  QScrollArea* _scroll = nullptr;
  StockDocumentDateTimePicker* _picker = nullptr;
  StockChoiceBox* _organizationBox = nullptr;
  QVBoxLayout* _warehouseSlot = nullptr;
  StockWarehouseSelector* _warehouseSelector = nullptr;
  StockChoiceBox* _reasonBox = nullptr;
  keyboard::KeyboardTextController* _commentController = nullptr;
  keyboard::VirtualKeyboardTextField* _commentField = nullptr;
  QVBoxLayout* _rowsLayout = nullptr;
  std::vector<QPointer<WriteoffItemWidget>> _rowWidgets;
  QPushButton* _addRow = nullptr;
  LoadingWidget* _reportSpinner = nullptr;
  QPushButton* _retryReport = nullptr;
  QLabel* _error = nullptr;
  QLabel* _successBox = nullptr;
  QWidget* _progress = nullptr;
  QLabel* _progressIcon = nullptr;
  QLabel* _progressCounter = nullptr;
  QProgressBar* _progressBar = nullptr;
  QLabel* _progressHint = nullptr;
  LoadingButton* _send = nullptr;
  QLabel* _sentCounter = nullptr;
  QWidget* _cameraView = nullptr;
  CameraCaptureView* _preview = nullptr;
  CameraShutterButton* _shutter = nullptr;
  LoadingWidget* _cameraSpinner = nullptr;
  QPushButton* _cameraAction = nullptr;
};

}  // namespace zelmora::ui
