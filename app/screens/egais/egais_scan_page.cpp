/*
 * Checks scanned marks against the positions of one TTN and shows the result in a banner. Codes
 * come from the camera through onDetected and from the scanner channel through the listener, and
 * both lead to proceedWithScannedBarcode. That coroutine finds the position, saves a new mark
 * through the page's callback and leaves its result in a few flags. banner() turns the flags into
 * one state, which rebuild paints. release() ends both sources and must run before the page is
 * gone.
 */
#include "screens/egais/egais_scan_page.h"

#include "screens/egais/egais_scan_camera.h"
#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/camera_scanner_view.h"
#include "components/device_mode.h"
#include "components/egais/egais_action_button.h"
#include "components/sound_player.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "screens/scanning/scan_beep.h"
#include "services/egais/egais_scan_rules.h"
#include "services/scanning/scanner_channel.h"
#include "state/app_state_model.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <qcoro/qcorotask.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelmora::ui {

EgaisScanPage::EgaisScanPage(AppStateModel& model, egais::EgaisTTNPtr ttn, SaveCallback save, QWidget* parent)
    : PageScreen(parent), _model(model), _ttn(std::move(ttn)), _save(std::move(save)) {
  setObjectName(QStringLiteral("EgaisScanPage"));
  appBar()->setTitle(l10n::l10n(this).terminal3087d066d7());  // "Сканируйте марки"
  appBar()->setLeading(appBarBackButton(this));
  addEgaisCameraButtons(*appBar(), "egaisScanTorch", "egaisScanSwitch", _torch, _switch);

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  _camera = new CameraScannerView(CameraCodeFormat::any, body);
  _camera->setCornerRadius(0);
  _camera->switchButton()->hide();  // the bar holds the switch
  column->addWidget(_camera);
  setBody(body);

  // A child of the page and not of the body, so it floats over the camera picture and placeBanner
  // has to position it by hand.
  _banner = new QWidget(this);
  _banner->setObjectName(QStringLiteral("egaisScanBanner"));
  auto* bannerRow = new QHBoxLayout(_banner);
  bannerRow->setContentsMargins(14, 10, 14, 10);
  bannerRow->setSpacing(10);
  _bannerIcon = new QLabel;
  bannerRow->addWidget(_bannerIcon, 0, Qt::AlignTop);
  _bannerText = new QLabel;
  _bannerText->setObjectName(QStringLiteral("egaisScanBannerText"));
  _bannerText->setWordWrap(true);
  _bannerText->setTextFormat(Qt::RichText);
  bannerRow->addWidget(_bannerText, 1);
  _banner->hide();

  _player = new SoundPlayer(this);
  connectEgaisCameraButtons(this, _torch, _switch, _camera, [this] { rebuild(); });
  connect(_camera, &CameraScannerView::detected, this,
          [this](const std::vector<DetectedCode>& codes) { onDetected(codes); });
  QPointer<EgaisScanPage> self(this);
  state().onRelease([self] {
    if (self) self->release();
  });
  initBarcodeListener();
  _camera->start();
  rebuild();
}

// Released while the page is whole: its release action calls back into it.
EgaisScanPage::~EgaisScanPage() {
  dispose();
  // Does nothing if dispose already ran the release action, as _released is set by then.
  release();
}

void EgaisScanPage::release() {
  if (_released) return;
  _released = true;
  // Only this page's own entry goes: whoever took the scans before has them again.
  scanning::ScannerChannel::pop(this);
  if (_camera) _camera->stop();
  if (_player) _player->stop();
}

void EgaisScanPage::initBarcodeListener() {
  QPointer<EgaisScanPage> self(this);
  scanning::ScannerChannel::push(this, [self](const QString& code) {
    if (!self || self->isDisposed() || self->_released) return;
    self->proceedWithScannedBarcode(code.trimmed());
  });
}

QString EgaisScanPage::getAmountOfValidMarksVsTotalMarks() const {
  return egais::getAmountOfValidMarksVsTotalMarks(_ttn->positions);
}

void EgaisScanPage::onDetected(const std::vector<DetectedCode>& codes) {
  if (isDisposed() || _released) return;
  for (const DetectedCode& code : codes) {
    // A mark held in front of the camera is handled once, because its code equals _lastCode. The
    // scanner channel has no such check, so scanning the same mark there again leads to the
    // "already scanned" banner.
    if (code.text.isEmpty() || (_lastCode && *_lastCode == code.text)) continue;
    proceedWithScannedBarcode(code.text);
    break;  // the first new code of a detection
  }
}

// The code is taken by value because the caller's string may be gone by the time the save answers.
QCoro::Task<void> EgaisScanPage::proceedWithScannedBarcode(QString code) {
  // 1 and 2.
  if (_processing) co_return;
  QPointer<EgaisScanPage> self(this);
  _processing = true;
  _failed = false;
  _alreadyScanned = false;
  _saved = false;
  ++_handled;
  // With _processing set this hides the banner of the previous code.
  rebuild();
  try {
    // 3. The same beep for every code.
    playScanBeep(_model, *_player);
    // 4 and 5.
    const egais::EgaisTTNPosition* position = egais::findPositionByBarcode(_ttn->positions, code);
    _lastCode = code;
    // Emptied for a foreign mark, so the name of an earlier position does not linger.
    _name = position ? position->fullName : std::nullopt;
    _alreadyScanned = position && egais::markAlreadyWasScanned(*position, code);
    // 6. A foreign mark never reaches the card.
    if (position) {
      // 7.
      bool saved = true;
      // A mark scanned before is not saved again. saved stays true for it, and together with
      // _alreadyScanned that selects the orange banner.
      if (!_alreadyScanned) {
        // The callback is copied into the coroutine, so it outlives the page if the page is closed
        // while the save runs.
        const SaveCallback save = _save;
        const QString number = position->positionNumber;
        QCoro::Task<bool> saving = save(code, number);
        saved = co_await std::move(saving);
      }
      // 8.
      if (!self || self->_released) co_return;
      _saved = saved;
      _failed = !saved;
      // Forgetting the code lets the camera report the same mark again for another try.
      if (!saved) _lastCode.reset();
    }
  } catch (...) {
    debugLog(u"Could not handle a scanned EGAIS mark: " + errorText(std::current_exception()));
    if (!self) co_return;
    _failed = true;
    _lastCode.reset();
  }
  if (!self) co_return;
  _processing = false;
  rebuild();
}

// The order of the checks matters. A failure clears _lastCode, so _failed is asked about before a
// missing code can mean "nothing to show". A repeated mark sets both _saved and _alreadyScanned
// and has to be caught before plain _saved. A code with neither success nor failure matched no
// position and is foreign.
EgaisScanPage::Banner EgaisScanPage::banner() const {
  if (_processing || (!_lastCode && !_failed)) return Banner::none;
  if (_failed) return Banner::failed;
  if (_saved && _alreadyScanned) return Banner::alreadyScanned;
  if (_saved) return Banner::saved;
  return Banner::foreign;
}

void EgaisScanPage::rebuild() {
  const QString mode = windowDeviceMode(*this);
  showEgaisCamera(_camera, _torch, _switch, mode);

  const Banner b = banner();
  _banner->setVisible(b != Banner::none);
  if (b != Banner::none) {
    const bool dark = theme::isDarkMode();
    const QColor ink = dark ? theme::black : theme::white;
    const bool phone = mode == u"phonePortrait";
    const int textSize = phone ? 14 : 16;
    const int nameSize = phone ? 12 : 14;
    // Red stays for the foreign and failed cases, which set no ground of their own.
    QColor ground = theme::red;
    QString html;
    const QString count = getAmountOfValidMarksVsTotalMarks();
    const QString name = _name.value_or(QString()).toHtmlEscaped();
    auto headed = [&](const QString& russian) {
      return QStringLiteral("<b>%1</b> <span style=\"font-size:%2pt\">%3</span>")
          .arg(l10n::localizeTerminalMessage(this, count + russian).toHtmlEscaped())
          .arg(nameSize)
          .arg(name);
    };
    switch (b) {
      case Banner::saved:
        ground = theme::green;
        html = headed(QStringLiteral(" Марка найдена:"));
        break;
      case Banner::alreadyScanned:
        ground = theme::orange;
        html = headed(QStringLiteral(" Эта марка уже сканировалась."));
        break;
      case Banner::foreign:
        html = l10n::localizeTerminalMessage(this, QStringLiteral("Эта марка не принадлежит ни одной позиции из накладной."))
                   .toHtmlEscaped();
        break;
      case Banner::failed:
        html = l10n::l10n(this).egaisRequestFailed().toHtmlEscaped();  // "Не удалось сохранить данные в ЕГАИС. Повторите попытку."
        break;
      case Banner::none: break;
    }
    // The id selector keeps the background and the rounding off the icon and text inside the
    // banner.
    _banner->setStyleSheet(QStringLiteral("#egaisScanBanner{background:%1;border-radius:14px;}").arg(ground.name()));
    _banner->setProperty("bannerColor", ground);
    _bannerIcon->setPixmap(egaisButtonGlyph(b == Banner::saved || b == Banner::alreadyScanned ? EgaisButtonIcon::TickCircle
                                                                                    : EgaisButtonIcon::CrossCircle,
                                            ink, devicePixelRatioF()));
    _bannerText->setFont(theme::font(textSize, QFont::Medium));
    _bannerText->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(ink.name()));
    _bannerText->setText(html);
  }
  // Comes last because the banner's height depends on the text and font just set.
  placeBanner();
}

void EgaisScanPage::resizeEvent(QResizeEvent* event) {
  PageScreen::resizeEvent(event);
  // A resize can change the device mode, and with it the camera's turn and the text sizes, so
  // moving the banner alone would not be enough.
  rebuild();
}

void EgaisScanPage::placeBanner() {
  if (!_banner) return;
  // A page 320 wide gives a banner of 280 with 20 on each side; from 340 on it stays at 300.
  const int width = std::min(300, std::max(0, this->width() - 40));
  _banner->setFixedWidth(width);
  const int h = _banner->layout()->heightForWidth(width);
  // Without a usable height for the width the size hint decides. Long texts are cut at 240.
  const int height = std::min(240, h > 0 ? h : _banner->sizeHint().height());
  _banner->setFixedHeight(height);
  _banner->move((this->width() - width) / 2, this->height() - 20 - height);
  _banner->raise();
}

}  // namespace zelmora::ui
