#include "components/part_fade_effect.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace zelmora::ui {

namespace {

// One buffer for the parts of every faded widget, kept while one exists: a new
// pixmap per paint costs the first touch of all its pages again.
QImage& partBuffer() {
  static QImage buffer;
  return buffer;
}
int liveEffects = 0;

}  // namespace

PartFadeEffect::PartFadeEffect(QWidget* widget, qreal opacity)
    : QGraphicsEffect(widget), _widget(widget), _opacity(opacity) {
  ++liveEffects;
}

PartFadeEffect::~PartFadeEffect() {
  if (--liveEffects == 0) partBuffer() = QImage();
}

QRect PartFadeEffect::paintedPart(const QPainter& painter, const QWidget& widget) {
  const QRect whole = widget.rect();
  const QPaintEngine* engine = painter.paintEngine();
  const QPaintDevice* device = painter.device();
  // The clip is in device pixels; at another pixel ratio its mapping is not ours to guess.
  if (!engine || !device || device->devicePixelRatio() != 1.0) return whole;
  const QRegion clip = engine->systemClip();
  const QTransform& transform = painter.worldTransform();
  if (clip.isEmpty() || transform.type() > QTransform::TxTranslate) return whole;
  return transform.inverted().mapRect(clip.boundingRect()) & whole;
}

void PartFadeEffect::draw(QPainter* painter) {
  QWidget* widget = _widget;
  if (!widget || _opacity <= 0) return;
  const QRect part = paintedPart(*painter, *widget);
  if (part.isEmpty()) return;
  const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : widget->devicePixelRatio();
  const QSize pixels = (QSizeF(part.size()) * dpr).toSize();
  // A faded widget inside another one renders while the outer part is in the kept buffer.
  static bool bufferInUse = false;
  QImage own;
  QImage& buffer = bufferInUse ? own : partBuffer();
  const bool kept = !bufferInUse;
  bufferInUse = true;
  if (buffer.width() < pixels.width() || buffer.height() < pixels.height()) {
    buffer = QImage(std::max(buffer.width(), pixels.width()), std::max(buffer.height(), pixels.height()),
                    QImage::Format_ARGB32_Premultiplied);
  }
  buffer.setDevicePixelRatio(dpr);
  {
    QPainter clear(&buffer);
    clear.setCompositionMode(QPainter::CompositionMode_Source);
    clear.fillRect(QRectF(QPointF(), QSizeF(pixels) / dpr), Qt::transparent);
  }
  // Inside draw() the widget paints itself and its children without the effect.
  widget->render(&buffer, QPoint(), QRegion(part), QWidget::DrawChildren);
  if (kept) bufferInUse = false;
  painter->save();
  painter->setOpacity(_opacity);
  painter->drawImage(QRectF(part), buffer, QRectF(QPointF(), QSizeF(pixels)));
  painter->restore();
}

}  // namespace zelmora::ui
