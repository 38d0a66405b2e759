/*
 * Builds and drives the torch and switch buttons that scanning pages put in their title bar, and
 * draws the icons. A page first creates the buttons with addEgaisCameraButtons, then wires them
 * with connectEgaisCameraButtons. It calls showEgaisCamera whenever the camera's state or the
 * window mode may have changed, since that is where the torch icon and the buttons' visibility are
 * set.
 */
#include "screens/egais/egais_scan_camera.h"

#include "components/app_bar.h"
#include "components/camera_frame_source.h"
#include "components/camera_scanner_view.h"
#include "components/egais/egais_theme.h"
#include "components/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

namespace zelmora::ui {

namespace {

QIcon egaisTorchIcon(bool on) {
  QPixmap pixmap(48, 48);
  pixmap.fill(theme::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor color = on ? egais_theme::torchOn : theme::white;
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawPolygon(QPolygonF({QPointF(27, 4), QPointF(12, 27), QPointF(22, 27), QPointF(19, 44), QPointF(36, 19),
                           QPointF(25, 19), QPointF(29, 4)}));
  if (!on) {
    p.setPen(QPen(color, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(40, 40));
  }
  return QIcon(pixmap);
}

QIcon egaisSwitchIcon() {
  QPixmap pixmap(48, 48);
  pixmap.fill(theme::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(theme::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawRoundedRect(QRectF(6, 14, 36, 24), 5, 5);
  p.drawRect(QRectF(17, 9, 14, 5));
  // Qt counts arc angles in sixteenths of a degree. The two arcs run from 30° to 180° and from
  // 210° to 360°, which leaves two gaps of 30° in the circle.
  p.drawArc(QRectF(16, 18, 16, 16), 30 * 16, 150 * 16);
  p.drawArc(QRectF(16, 18, 16, 16), 210 * 16, 150 * 16);
  return QIcon(pixmap);
}

QToolButton* egaisBarButton(const char* name) {
  auto* b = new QToolButton;
  b->setObjectName(QString::fromLatin1(name));
  b->setIconSize(QSize(28, 28));
  b->setFixedSize(theme::appBarButtonSide, theme::appBarButtonSide);
  b->setAutoRaise(true);
  b->setStyleSheet(QStringLiteral("QToolButton{border:none;background:transparent;}"));
  return b;
}

}  // namespace

// Hands the new buttons back through the two references. The torch has no icon yet, because its
// icon depends on the camera's state.
void addEgaisCameraButtons(AppBar& bar, const char* torchName, const char* switchName, QToolButton*& torch,
                           QToolButton*& switcher) {
  auto* actions = new QWidget;
  auto* row = new QHBoxLayout(actions);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  torch = egaisBarButton(torchName);
  switcher = egaisBarButton(switchName);
  switcher->setIcon(egaisSwitchIcon());
  row->addWidget(torch);
  row->addWidget(switcher);
  bar.setActions(actions);
}

void connectEgaisCameraButtons(QWidget* page, QToolButton* torch, QToolButton* switcher, CameraScannerView* camera,
                               std::function<void()> changed) {
  QObject::connect(torch, &QToolButton::clicked, page, [camera, changed] {
    // The source is asked for at each tap, as there may be none at that moment. Having the page as
    // context ends the connection when the page is destroyed.
    CameraFrameSource* source = camera->source();
    if (!source || !source->hasTorch()) return;
    source->setTorch(!source->torchOn());
    changed();
  });
  QObject::connect(switcher, &QToolButton::clicked, page, [camera, changed] {
    if (CameraFrameSource* source = camera->source()) source->switchCamera();
    changed();
  });
}

void showEgaisCamera(CameraScannerView* camera, QToolButton* torch, QToolButton* switcher, const QString& mode) {
  camera->setQuarterTurns(mode == u"phoneLandscape" || mode == u"tabletLandscape" ? 3 : 0);
  CameraFrameSource* source = camera->source();
  torch->setIcon(egaisTorchIcon(source && source->torchOn()));
  // Without a source both buttons are hidden; with a single camera the switch is hidden.
  torch->setVisible(source && source->hasTorch());
  switcher->setVisible(source && source->cameraCount() > 1);
}

QPixmap egaisButtonGlyph(EgaisButtonIcon icon, const QColor& color, qreal ratio) {
  QPixmap pixmap(QSize(24, 24) * ratio);
  // At a ratio of 2 the pixmap has 48 × 48 pixels but is still painted in 24 × 24 units. The ratio
  // has to be set before the painter starts, or the glyph would fill only a quarter of it.
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(theme::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  paintEgaisButtonIcon(p, icon, QRectF(0, 0, 24, 24), color);
  return pixmap;
}

}  // namespace zelmora::ui
