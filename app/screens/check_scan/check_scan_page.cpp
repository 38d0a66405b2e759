#include "screens/check_scan/check_scan_page.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/camera_frame_source.h"
#include "components/camera_scanner_view.h"
#include "components/device_mode.h"
#include "components/icons.h"
#include "components/navigator.h"
#include "components/sound_player.h"
#include "components/theme.h"
#include "l10n/app_localizations.h"
#include "l10n/localization.h"
#include "screens/scanning/scan_beep.h"
#include "state/app_state_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelmora::check_scan {

namespace {

// A bolt, crossed out while the torch is off, yellow while it is on.
QIcon checkScanTorchIcon(bool on) {
  QPixmap pixmap(48, 48);
  pixmap.fill(ui::theme::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath bolt;
  bolt.moveTo(27, 4);
  bolt.lineTo(12, 27);
  bolt.lineTo(23, 27);
  bolt.lineTo(19, 44);
  bolt.lineTo(36, 19);
  bolt.lineTo(25, 19);
  bolt.closeSubpath();
  p.fillPath(bolt, on ? ui::theme::signalYellow : ui::theme::white);
  if (!on) {
    p.setPen(QPen(ui::theme::white, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(8, 8, 40, 40);
  }
  return QIcon(pixmap);
}

// Two arrows round a camera body.
QIcon checkScanSwitchIcon() {
  QPixmap pixmap(48, 48);
  pixmap.fill(ui::theme::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(ui::theme::white, 3));
  p.drawRoundedRect(QRectF(8, 14, 32, 22), 4, 4);
  p.drawEllipse(QPointF(24, 25), 6, 6);
  p.drawArc(QRectF(4, 4, 40, 40), 30 * 16, 120 * 16);
  return QIcon(pixmap);
}

QToolButton* checkScanBarButton(const char* name) {
  auto* b = new QToolButton;
  b->setObjectName(QString::fromLatin1(name));
  b->setIconSize(QSize(28, 28));
  b->setFixedSize(ui::theme::appBarButtonSide, ui::theme::appBarButtonSide);
  b->setAutoRaise(true);
  b->setStyleSheet(QStringLiteral("QToolButton{border:none;background:transparent;}"));
  return b;
}

}  // namespace

CheckScanPage::CheckScanPage(AppStateModel& model, std::function<void(const QString&)> onCode, QWidget* parent)
    : PageScreen(parent), _model(model), _onCode(std::move(onCode)) {
  setObjectName(QStringLiteral("checkScanPage"));
  const auto& t = l10n::l10n(this);
  appBar()->setTitle(t.terminal4c391d12b8());  // "QR-код чека"
  appBar()->setLeading(ui::appBarBackButton(this));
  auto* actions = new QWidget;
  auto* row = new QHBoxLayout(actions);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  _torch = checkScanBarButton("checkScanTorch");
  _switch = checkScanBarButton("checkScanSwitch");
  _switch->setIcon(checkScanSwitchIcon());
  row->addWidget(_torch);
  row->addWidget(_switch);
  appBar()->setActions(actions);

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  _scanner = new ui::CameraScannerView(ui::CameraCodeFormat::any, body);
  _scanner->setCornerRadius(0);
  _scanner->switchButton()->hide();  // the bar holds the switch
  column->addWidget(_scanner);
  setBody(body);

  _banner = new QWidget(this);
  _banner->setObjectName(QStringLiteral("checkScanBanner"));
  _banner->setStyleSheet(QStringLiteral("#checkScanBanner{background:%1;border-radius:14px;}").arg(ui::theme::green.name()));
  auto* bannerRow = new QHBoxLayout(_banner);
  bannerRow->setContentsMargins(14, 10, 14, 10);
  bannerRow->setSpacing(10);
  auto* mark = new QLabel;
  mark->setPixmap(ui::iconPixmap(ui::Icon::CheckCircle, 24, ui::theme::white, devicePixelRatioF()));
  bannerRow->addWidget(mark, 0, Qt::AlignTop);
  _bannerText = new QLabel(t.terminal6c476a6718());  // "Чек найден и отправлен на распознавание."
  _bannerText->setWordWrap(true);
  _bannerText->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(ui::theme::white.name()));
  bannerRow->addWidget(_bannerText, 1);
  _banner->hide();

  _player = new ui::SoundPlayer(this);
  connect(_torch, &QToolButton::clicked, this, [this] {
    ui::CameraFrameSource* source = _scanner->source();
    if (!source || !source->hasTorch()) return;  // no torch: the button does nothing
    source->setTorch(!source->torchOn());
    rebuild();
  });
  connect(_switch, &QToolButton::clicked, this, [this] {
    if (ui::CameraFrameSource* source = _scanner->source()) source->switchCamera();
    rebuild();
  });
  connect(_scanner, &ui::CameraScannerView::detected, this,
          [this](const std::vector<ui::DetectedCode>& codes) { onDetected(codes); });
  state().onRelease([scanner = QPointer<ui::CameraScannerView>(_scanner), player = QPointer<ui::SoundPlayer>(_player)] {
    if (scanner) scanner->stop();
    if (player) player->stop();
  });
  _scanner->start();
  rebuild();
}

CheckScanPage::~CheckScanPage() = default;

void CheckScanPage::onDetected(const std::vector<ui::DetectedCode>& codes) {
  if (isDisposed()) return;
  for (const ui::DetectedCode& code : codes) {
    if (code.text.isEmpty() || (_shown && *_shown == code.text)) continue;
    ui::playScanBeep(_model, *_player);
    _shown = code.text;
    rebuild();
    // One hand-over per opening: codes read while it waits only change what is shown.
    if (_handOverStarted) continue;
    _handOverStarted = true;
    QPointer<CheckScanPage> self(this);
    state().timer().startSingleShot(handOverDelayMs, [self] {
      if (!self || !self->_shown) return;
      const QString text = *self->_shown;
      if (self->_onCode) self->_onCode(text);
      if (!self || self->isDisposed()) return;
      if (ui::Navigator* nav = ui::Navigator::of(self)) {
        if (ui::Route* route = nav->routeOf(self)) nav->popRoute(route);
      }
    });
  }
}

void CheckScanPage::rebuild() {
  const QString mode = windowDeviceMode(*this);
  _scanner->setQuarterTurns(mode == u"phoneLandscape" || mode == u"tabletLandscape" ? 3 : 0);
  ui::CameraFrameSource* source = _scanner->source();
  _torch->setIcon(checkScanTorchIcon(source && source->torchOn()));
  _switch->setEnabled(source && source->cameraCount() > 1);
  _bannerText->setFont(ui::theme::font(mode == u"phonePortrait" ? 14 : 16, QFont::Medium));
  _banner->setVisible(_shown.has_value());
  placeBanner();
}

void CheckScanPage::resizeEvent(QResizeEvent* event) {
  PageScreen::resizeEvent(event);
  rebuild();  // the layout class follows the window
}

void CheckScanPage::placeBanner() {
  if (!_banner) return;
  const int width = std::min(300, std::max(0, this->width() - 40));
  _banner->setFixedWidth(width);
  const int height = std::min(220, _banner->layout()->heightForWidth(width) > 0
                                       ? _banner->layout()->heightForWidth(width)
                                       : _banner->sizeHint().height());
  _banner->setFixedHeight(height);
  _banner->move((this->width() - width) / 2, this->height() - 20 - height);
  _banner->raise();
}

ui::Route* openCheckScanPage(QWidget* context, AppStateModel& model, std::function<void(const QString&)> onCode) {
  ui::Navigator* navigator = context ? ui::Navigator::of(context) : ui::Navigator::root();
  if (!navigator) return nullptr;
  return navigator->push(new CheckScanPage(model, std::move(onCode)));
}

}  // namespace zelmora::check_scan
