#include "screens/scanning/grid_scanner.h"

#include "components/dialog_manager.h"
#include "components/screen.h"
#include "components/navigator.h"
#include "components/sound_player.h"
#include "records/check.h"
#include "records/product.h"
#include "screens/scanning/scan_beep.h"
#include "screens/scanning/scanned_product_line.h"
#include "services/scanning/scanner_channel.h"
#include "state/app_state_model.h"
#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <QEvent>
#include <QPointer>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

// Shown and not waited for: the scans after this one see the dialog on top
// and are dropped, instead of waiting for the user to close it.
void showScanError(const QString& text) { DialogManager::showErrorDialog(text); }

}  // namespace

std::optional<QString> getCurrentRouteName() {
  Navigator* navigator = Navigator::root();
  Route* top = navigator ? navigator->top() : nullptr;
  if (!top || top->name().isEmpty()) return std::nullopt;
  return top->name();
}

GridScanner::GridScanner(AppStateModel& state, QObject* grid, ProductCallback onProduct)
    : QObject(grid), _state(state), _onProduct(std::move(onProduct)), _player(new SoundPlayer(this)) {
  if (grid) grid->installEventFilter(this);
  initBarcodeListener();
}

bool GridScanner::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && event->type() == QEvent::Show && scanning::ScannerChannel::installedOwner() != this)
    initBarcodeListener();
  return QObject::eventFilter(watched, event);
}

GridScanner::~GridScanner() = default;

void GridScanner::initBarcodeListener() {
  QPointer<GridScanner> self(this);
  scanning::ScannerChannel::install(this, [self](const QString& code) {
    if (!self) return;
    // A grid that is being taken down answers no more scans.
    if (auto* screen = qobject_cast<Screen*>(self->parent()); screen && screen->isDisposed()) return;
    self->onBarcodeScanned(code.trimmed());
  });
}

QCoro::Task<void> GridScanner::onBarcodeScanned(QString code) {
  // A scan that arrives over a dialog, sheet or page is dropped at once.
  if (getCurrentRouteName() != QStringLiteral("/")) co_return;
  QPointer<GridScanner> self(this);
  ++_pending;
  const std::shared_ptr<AsyncLock> lock = _turn;
  try {
    auto turn = lock->lock();
    AsyncLock::Guard guard = co_await std::move(turn);
    if (self) {
      auto scan = _scan(code);
      co_await std::move(scan);
    }
  } catch (...) {
    debugLog(QStringLiteral("Could not add a scanned product: ") + errorText(std::current_exception()));
  }
  if (self) --_pending;
}

QCoro::Task<void> GridScanner::_scan(QString code) {
  AppStateModel& state = _state;
  // 1. Still only with the home screen on top once its turn came.
  if (getCurrentRouteName() != QStringLiteral("/")) co_return;
  // 2 and 3.
  playScanBeep(state, *_player);
  state.setLastUpdateTime(appClock().now());
  // 4. The check as it is now, after the scans before this one.
  const auto check = state.getCurrentCheck();
  if (!check) co_return;
  // 5.
  if (const auto blocked = scanBlockText(state, *check)) {
    showScanError(*blocked);
    co_return;
  }
  // 6.
  const scanning::ScannedCodeKeys keys = scanning::readScannedCode(code);
  const auto product = findScannedProduct(state, keys);
  if (!product) {
    showScanError(scan_texts::productNotFound(keys.notFoundKey(code)));
    co_return;
  }
  // 7 and 8: the page opens the selector.
  if (product->isGiftCertificate()) {
    if (_onProduct) _onProduct(product, std::nullopt, false);
    co_return;
  }
  if (product->needCheckMark) {
    if (_onProduct) {
      if (keys.gtin)
        _onProduct(product, code, true);
      else
        _onProduct(product, std::nullopt, false);
    }
    co_return;
  }
  // 9.
  auto adding = addScannedLine(state, check, scannedLine(*product, keys.weight));
  const std::optional<QString> refusal = co_await std::move(adding);
  if (refusal) showScanError(*refusal);
}

}  // namespace zelmora::ui
