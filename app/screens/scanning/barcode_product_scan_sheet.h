#pragma once
// The camera scan sheet. Product mode (the grid's scan tile): a product that
// needs nothing more becomes a line of the current check and the sheet closes
// itself; a marked product or a gift certificate closes the sheet and goes
// back to the caller, which opens the product selector. Lookup mode (another
// screen's search, e.g. a keg by its mark): each new code goes to the lookup,
// which closes the sheet (no answer) or answers a text shown in red.

#include "records/sales_fwd.h"
#include "services/scanning/scanned_code_rules.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QByteArray>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;

namespace zelmora::ui {

class AppBar;
class CameraScannerView;
class LoadingWidget;
class SoundPlayer;
struct DetectedCode;

struct BarcodeProductScanSheetInputs {
  std::function<void(std::shared_ptr<sales::Product> product, bool startCheckMark, std::optional<QString> barcode)>
      onProductScanned;
  // Lookup mode: none accepts the code (the sheet closes), a text is shown.
  std::function<QCoro::Task<std::optional<QString>>(QString code)> onCodeScanned;
  std::optional<QString> title;
};

class BarcodeProductScanSheet final : public QWidget {
  Q_OBJECT

 public:
  BarcodeProductScanSheet(AppStateModel& state, BarcodeProductScanSheetInputs inputs, QWidget* parent = nullptr);
  ~BarcodeProductScanSheet() override;

  // Opens the sheet on the root navigator.
  static BarcodeProductScanSheet* show(AppStateModel& state, BarcodeProductScanSheetInputs inputs);

  bool lookupMode() const { return static_cast<bool>(_inputs.onCodeScanned); }
  bool isProcessing() const { return _isProcessing; }
  const std::optional<QString>& lastCode() const { return _lastCode; }
  const std::shared_ptr<sales::Product>& scannedProduct() const { return _scannedProduct; }
  const std::optional<QString>& lookupMessage() const { return _lookupMessage; }
  CameraScannerView* cameraView() const { return _camera; }

  // The camera view's detection: its codes in order.
  QCoro::Task<void> onDetect(std::vector<DetectedCode> codes);
  QCoro::Task<void> scanBarcode(QString code);

  static std::optional<QString> extractGtinFromGs1Code(const QString& code) {
    return scanning::extractGtinFromGs1Code(code);
  }
  static QByteArray normalizeGs1Bytes(const QByteArray& bytes) { return scanning::normalizeGs1Bytes(bytes); }

  QSize sizeHint() const override;

 private:
  bool _shown() const;
  QCoro::Task<void> _closeSheet(std::shared_ptr<sales::Product> scannedProduct = nullptr, bool startCheckMark = false,
                                std::optional<QString> barcode = std::nullopt);
  void _closeAfterLine();
  void _refresh();

  AppStateModel& _state;
  BarcodeProductScanSheetInputs _inputs;
  CameraScannerView* _camera = nullptr;
  AppBar* _appBar = nullptr;
  LoadingWidget* _spinner = nullptr;
  QWidget* _found = nullptr;
  QLabel* _foundText = nullptr;
  QLabel* _lookupText = nullptr;
  SoundPlayer* _player = nullptr;
  std::optional<QString> _lastCode;
  bool _isProcessing = false;
  bool _closing = false;
  std::shared_ptr<sales::Product> _scannedProduct;
  std::optional<QString> _lookupMessage;
};

}  // namespace zelmora::ui
