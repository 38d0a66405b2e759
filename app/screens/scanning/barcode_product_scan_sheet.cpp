/*
 * Turns camera detections into either a check line, a product handed back to the opener, or a
 * lookup in the caller's code. Detections enter at onDetect, which works through product codes
 * itself and passes the first new code to scanBarcode in lookup mode. _isProcessing,
 * _scannedProduct, _lookupMessage and _closing are the shared state: handlers change them and then
 * call _refresh, which derives from them what is visible and whether the camera runs. Closing goes
 * through _closeSheet, after which _closing stays set. Work resumed after an await has to check
 * that the sheet still exists before touching members.
 */
#include "screens/scanning/barcode_product_scan_sheet.h"

#include "components/app_bar.h"
#include "components/bottom_sheet.h"
#include "components/camera_scanner_view.h"
#include "components/dialog_manager.h"
#include "components/icons.h"
#include "components/loading_widget.h"
#include "components/navigator.h"
#include "components/sound_player.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/product.h"
#include "screens/order_menu/menu_tiles.h"
#include "screens/scanning/scan_beep.h"
#include "screens/scanning/scanned_product_line.h"
#include "services/platform/haptic_feedback.h"
#include "state/app_state_model.h"
#include "utils/clock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace zelmora::ui {

namespace {

constexpr int scanSheetHeight = 470;
constexpr int closeAfterLineMs = 500;
constexpr int handBackAfterMs = 300;

// The grid's scan tile opens the sheet in product mode; what it hands back
// goes to the grid's product callback.
const bool scanSheetOpenerInstalled = [] {
  BarcodeItem::cameraScanSheetOpener() = [](QWidget*, ProductPickedCallback onPicked) {
    AppStateModel* state = AppStateModel::instance();
    if (!state) return;
    BarcodeProductScanSheetInputs inputs;
    // The sheet and the grid order their arguments differently: the sheet reports product, flag,
    // barcode, while the grid's callback takes product, barcode, flag.
    inputs.onProductScanned = [onPicked](std::shared_ptr<sales::Product> product, bool startCheckMark,
                                         std::optional<QString> barcode) {
      if (onPicked) onPicked(std::move(product), std::move(barcode), startCheckMark);
    };
    BarcodeProductScanSheet::show(*state, std::move(inputs));
  };
  return true;
}();

}  // namespace

BarcodeProductScanSheet::BarcodeProductScanSheet(AppStateModel& state, BarcodeProductScanSheetInputs inputs,
                                                 QWidget* parent)
    : QWidget(parent), _state(state), _inputs(std::move(inputs)), _player(new SoundPlayer(this)) {
  const auto& t = l10n::l10n(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _appBar = new AppBar(this);
  _appBar->setTitle(_inputs.title ? *_inputs.title : t.terminal329ea86cb0());  // "Отсканируйте штрихкод товара"
  column->addWidget(_appBar);

  auto* body = new QWidget(this);
  auto* bodyColumn = new QVBoxLayout(body);
  bodyColumn->setContentsMargins(16, 16, 16, 16);
  bodyColumn->setSpacing(12);
  bodyColumn->setAlignment(Qt::AlignTop);
  // Chosen once from the inputs: a lookup reads DataMatrix only, while product mode also reads
  // EAN-13 and EAN-8.
  const CameraCodeFormats formats = lookupMode()
                                        ? CameraCodeFormats(CameraCodeFormat::dataMatrix)
                                        : CameraCodeFormat::ean13 | CameraCodeFormat::ean8 | CameraCodeFormat::dataMatrix;
  _camera = new CameraScannerView(formats, body);
  const QScreen* screen = this->screen();
  const int screenWidth = screen ? screen->availableGeometry().width() : 420;
  // The 32 is the body's 16 pixel margin on both sides. A screen 360 wide gives a 328 wide camera;
  // from 452 upwards it stays at 420.
  _camera->setFixedSize(std::min({420, screenWidth - 32}), 320);
  bodyColumn->addWidget(_camera, 0, Qt::AlignHCenter);
  connect(_camera, &CameraScannerView::detected, this,
          [this](const std::vector<DetectedCode>& codes) { onDetect(codes); });

  _spinner = new LoadingWidget(40, 0, std::nullopt, body);
  bodyColumn->addSpacing(0);
  bodyColumn->addWidget(_spinner, 0, Qt::AlignHCenter);

  _found = new QWidget(body);
  auto* foundColumn = new QVBoxLayout(_found);
  foundColumn->setContentsMargins(0, 0, 0, 0);
  foundColumn->setSpacing(8);
  foundColumn->addWidget(new IconView(Icon::CheckCircle, 44, theme::green, _found), 0, Qt::AlignHCenter);
  _foundText = new QLabel(_found);
  _foundText->setWordWrap(true);
  _foundText->setAlignment(Qt::AlignCenter);
  const bool phonePortrait =
      AppStateModel::getDeviceMode(screen ? screen->size().width() : 1280, screen ? screen->size().height() : 800) ==
      u"phonePortrait";
  _foundText->setFont(theme::font(phonePortrait ? 14 : 16));
  _foundText->setStyleSheet(QStringLiteral("color: %1;").arg(theme::green.name()));
  foundColumn->addWidget(_foundText);
  bodyColumn->addWidget(_found);

  _lookupText = new QLabel(body);
  _lookupText->setWordWrap(true);
  _lookupText->setAlignment(Qt::AlignCenter);
  _lookupText->setFont(theme::font(16));
  _lookupText->setStyleSheet(QStringLiteral("color: %1;").arg(theme::red.name()));
  bodyColumn->addWidget(_lookupText);
  bodyColumn->addStretch(1);
  column->addWidget(body, 1);

  setFixedHeight(scanSheetHeight);
  _refresh();
  _camera->start();
}

// Covers a sheet that goes away without passing through _closeSheet.
BarcodeProductScanSheet::~BarcodeProductScanSheet() { _camera->stop(); }

BarcodeProductScanSheet* BarcodeProductScanSheet::show(AppStateModel& state, BarcodeProductScanSheetInputs inputs) {
  auto* sheet = new BarcodeProductScanSheet(state, std::move(inputs));
  showModalBottomSheet(Navigator::root(), sheet);
  return sheet;
}

QSize BarcodeProductScanSheet::sizeHint() const { return {480, scanSheetHeight}; }

// True only while the sheet's route is active and no close has begun. False also when the sheet
// has no navigator or route, so callers can use it as the single test before popping or
// repainting.
bool BarcodeProductScanSheet::_shown() const {
  Navigator* navigator = Navigator::of(this);
  Route* route = navigator ? navigator->routeOf(this) : nullptr;
  return route && route->isActive() && !_closing;
}

void BarcodeProductScanSheet::_refresh() {
  // A found product keeps the camera hidden even after processing ends. While its line is being
  // added the spinner shows; once _isProcessing drops, the green tick and name take its place.
  const bool cameraShown = !_isProcessing && !_scannedProduct;
  _camera->setVisible(cameraShown);
  if (cameraShown && !_closing) {
    _camera->start();
  }
  const bool hasCheck = _state.getCurrentCheck() != nullptr;
  _spinner->setVisible(_isProcessing);
  _spinner->setContentsMargins(0, 80, 0, 0);
  const bool found = !_isProcessing && _scannedProduct && hasCheck;
  _found->setVisible(found);
  if (found) {
    const QString text = QStringLiteral("Найден товар: \"") + _scannedProduct->name + QStringLiteral("\"");
    _foundText->setText(l10n::localizeTerminalMessage(this, text));
  }
  // The last answer is not cleared when a new lookup starts, so its text stays beside the spinner
  // until another answer replaces it.
  _lookupText->setVisible(lookupMode() && _lookupMessage.has_value());
  if (_lookupMessage) _lookupText->setText(*_lookupMessage);
}

// Takes the codes by value because the coroutine outlives the signal's reference once it suspends.
QCoro::Task<void> BarcodeProductScanSheet::onDetect(std::vector<DetectedCode> codes) {
  // 1.
  if (_isProcessing || _closing) co_return;
  QPointer<BarcodeProductScanSheet> self(this);
  AppStateModel& state = _state;
  for (const DetectedCode& detected : codes) {
    // 2.
    const QString text = scanning::cameraCodeText(detected.rawBytes, detected.text);
    // The camera keeps reporting a code it still sees, so a repeat of the latest one is skipped.
    // Only one code is remembered: with the sheet still open, A, A, B, A handles A, B and then A
    // again.
    if (_lastCode == text) continue;
    // 3.
    if (lookupMode()) {
      auto lookup = scanBarcode(text);
      co_await std::move(lookup);
      co_return;
    }
    // 4.
    _isProcessing = true;
    _lastCode = text;
    _refresh();
    state.setLastUpdateTime(appClock().now());
    playScanBeep(state, *_player);
    // 5.
    const auto check = state.getCurrentCheck();
    if (!check) {
      _isProcessing = false;
      _refresh();
      continue;
    }
    // 6.
    if (const auto blocked = scanBlockText(state, *check)) {
      // Released before the dialog is awaited. Nothing after that await touches the sheet, so it
      // may be destroyed while the dialog is open; _lastCode keeps the same code from raising the
      // dialog again.
      _isProcessing = false;
      _refresh();
      auto dialog = DialogManager::showErrorDialog(*blocked);
      co_await std::move(dialog);
      co_return;
    }
    // 7.
    const scanning::ScannedCodeKeys keys = scanning::readScannedCode(text);
    const auto product = findScannedProduct(state, keys);
    // An unknown code raises no dialog here: the next code is tried, and step 10 ends the
    // processing state after the last one.
    if (!product) continue;
    _scannedProduct = product;
    // 9, and gift certificates as the grid hands them: the selector asks for the buyer.
    if (product->needCheckMark || product->isGiftCertificate()) {
      // The barcode travels only together with the flag. A marked product whose code yielded no
      // gtin goes back as product, false, no barcode.
      const bool startCheckMark = product->needCheckMark && keys.gtin.has_value();
      auto closing = _closeSheet(product, startCheckMark, startCheckMark ? std::optional<QString>(text) : std::nullopt);
      co_await std::move(closing);
      co_return;
    }
    // 8.
    auto adding = addScannedLine(state, check, scannedLine(*product, keys.weight));
    const std::optional<QString> refusal = co_await std::move(adding);
    if (!self) co_return;
    if (refusal) {
      // Dropped before _refresh, otherwise the camera would stay hidden after a refusal.
      _scannedProduct.reset();
      _isProcessing = false;
      _refresh();
      auto dialog = DialogManager::showErrorDialog(*refusal);
      co_await std::move(dialog);
      co_return;
    }
    _closeAfterLine();
  }
  // 10.
  if (self && _shown()) {
    _isProcessing = false;
    _refresh();
  }
}

// Leaves the found message up for half a second. _shown is tested again when the timer fires,
// because the user may have dismissed the sheet meanwhile.
void BarcodeProductScanSheet::_closeAfterLine() {
  QPointer<BarcodeProductScanSheet> self(this);
  appClock().callAfter(
      closeAfterLineMs,
      [self] {
        if (!self || !self->_shown()) return;
        self->_closeSheet();
      },
      this);
}

QCoro::Task<void> BarcodeProductScanSheet::scanBarcode(QString code) {
  if (!lookupMode() || _isProcessing || !_shown()) co_return;
  Navigator* navigator = Navigator::of(this);
  // Only the topmost route takes codes: with a dialog over the sheet, a code is dropped without
  // becoming _lastCode.
  if (!navigator || navigator->top() != navigator->routeOf(this)) co_return;
  QPointer<BarcodeProductScanSheet> self(this);
  _isProcessing = true;
  _lastCode = code;
  _refresh();
  std::optional<QString> answer;
  try {
    auto lookup = _inputs.onCodeScanned(code);
    answer = co_await std::move(lookup);
  } catch (...) {
    // A failed lookup gives the camera back if the sheet still exists, then the exception goes on
    // to whoever awaits this task.
    if (self) {
      _isProcessing = false;
      _refresh();
    }
    throw;
  }
  if (!self) co_return;
  // Dismissed during the lookup: the answer is dropped, and _refresh is skipped because it would
  // start the camera again.
  if (!_shown()) {
    _isProcessing = false;
    co_return;
  }
  if (!answer) {
    platform::mediumHapticFeedback();
    auto closing = _closeSheet();
    co_await std::move(closing);
    if (self) _isProcessing = false;
    co_return;
  }
  _lookupMessage = answer;
  _isProcessing = false;
  _refresh();
}

QCoro::Task<void> BarcodeProductScanSheet::_closeSheet(std::shared_ptr<sales::Product> scannedProduct, bool startCheckMark,
                                                     std::optional<QString> barcode) {
  _camera->stop();
  // Has to come before _closing is set, since _shown is false from then on and the route would not
  // be popped.
  if (_shown()) {
    Navigator* navigator = Navigator::of(this);
    Route* route = navigator ? navigator->routeOf(this) : nullptr;
    if (navigator && route && navigator->canPop()) navigator->popRoute(route);
  }
  _closing = true;
  if (scannedProduct && _inputs.onProductScanned) {
    auto callback = _inputs.onProductScanned;
    // The callback and its arguments are captured by copy and no context object is given, so the
    // product is handed back even if the sheet is destroyed within the 300 ms.
    appClock().callAfter(handBackAfterMs, [callback, scannedProduct, startCheckMark, barcode] {
      callback(scannedProduct, startCheckMark, barcode);
    });
  }
  co_return;
}

}  // namespace zelmora::ui
