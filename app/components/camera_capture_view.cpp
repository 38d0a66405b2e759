/*
 * Holds the two widgets of a camera screen: a view that paints the latest frame, and a round
 * shutter button. Frames reach the view through the source's signal or directly through
 * setFrame(), and both ways store the picture and repaint. The shutter is a small state machine
 * around one held flag: a left press sets it, and the first of release, slide-off or release()
 * clears it, so a press ends in at most one of onCancel and onRelease.
 */
#include "components/camera_capture_view.h"

#include "components/camera_frame_source.h"
#include "components/camera_preview_box.h"
#include "components/theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace zelmora::ui {

namespace {
const QColor heldDisc(0xB9, 0xE8, 0xCB);
}  // namespace

CameraCaptureView::CameraCaptureView(const QString& objectName, QColor background, QWidget* parent)
    : QWidget(parent), _background(background) {
  setObjectName(objectName);
}

void CameraCaptureView::setSource(CameraFrameSource* source) {
  if (_source == source) return;
  // Without this the old source would go on feeding frames beside the new one. The last frame
  // stays on show until another arrives.
  if (_source) disconnect(_source, nullptr, this, nullptr);
  _source = source;
  if (source) connect(source, &CameraFrameSource::frameArrived, this, [this](const QImage& frame) { setFrame(frame); });
}

void CameraCaptureView::setFrame(const QImage& frame) {
  _frame = frame;
  update();
}

void CameraCaptureView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  beginCameraPreviewBox(p, *this, _background);
  if (_frame.isNull()) return;
  // Cover: the picture fills the box, cut at its long sides.
  const QSizeF scaled = QSizeF(_frame.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
  // The offsets are zero or negative. A 640 × 480 frame in a 300 × 300 box scales to 400 × 300 and
  // starts at x = -50, so 50 pixels are cut on either side.
  const QRectF target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(), scaled.height());
  p.drawImage(target, _frame);
}

CameraShutterButton::CameraShutterButton(const QString& objectName, int side, QWidget* parent) : QWidget(parent) {
  setObjectName(objectName);
  setFixedSize(side, side);
  setCursor(Qt::PointingHandCursor);
}

void CameraShutterButton::release() {
  if (!_held) return;
  _held = false;
  update();
}

void CameraShutterButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
  p.setPen(Qt::NoPen);
  p.setBrush(theme::white);
  p.drawEllipse(box);
  p.setBrush(theme::green);
  p.drawEllipse(box.adjusted(6, 6, -6, -6));
  p.setBrush(_held ? heldDisc : theme::white);
  p.drawEllipse(box.adjusted(12, 12, -12, -12));
}

void CameraShutterButton::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  _held = true;
  update();
  if (onPress) onPress();
}

void CameraShutterButton::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (_held && !rect().contains(event->position().toPoint())) {
    // Cleared before the callback, so the later release of the mouse button finds nothing held and
    // cannot take a picture.
    _held = false;
    update();
    if (onCancel) onCancel();
  }
}

void CameraShutterButton::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (!_held || event->button() != Qt::LeftButton) return;
  _held = false;
  update();
  // A release off the shutter without a move over its edge takes no picture either.
  if (!rect().contains(event->position().toPoint())) {
    if (onCancel) onCancel();
    return;
  }
  if (onRelease) onRelease();
}

}  // namespace zelmora::ui
