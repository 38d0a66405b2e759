#include "components/part_fade_effect.h"

#include "components/theme.h"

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

// An effect inside the widget opens a painter of its own on the device, which the one drawing in place holds.
bool holdsOtherEffects(const QWidget& widget) {
  const QList<QWidget*> inner = widget.findChildren<QWidget*>();
  return std::any_of(inner.begin(), inner.end(), [](const QWidget* w) { return w->graphicsEffect() != nullptr; });
}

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
  // Into a picture in memory (the window's backing store, a grab into an image) the widget paints
  // straight onto what lies under it, which is then mixed back in: no render of the child tree, whose
  // pending move and resize events cost a tall card more than its paint.
  auto* target = dynamic_cast<QImage*>(painter->device());
  const bool plain = target && target->devicePixelRatio() == 1.0 &&
                     (target->format() == QImage::Format_ARGB32_Premultiplied || target->format() == QImage::Format_RGB32);
  if (plain && painter->paintEngine() && !holdsOtherEffects(*widget)) {
    const QRect pixels = painter->deviceTransform().mapRect(QRectF(part)).toAlignedRect() & target->rect();
    if (pixels.isEmpty()) return;
    // The widget's painting leaves the engine's clip its last child's: the part painted now is kept here.
    const QRegion clip = painter->paintEngine()->systemClip();
    const QImage under = target->copy(pixels);
    drawSource(painter);
    // The part is now the widget over what lay under it; a lower opacity is that much of it and the rest of
    // what lay under, mixed in the pixels themselves: the widget's painting leaves the painter's clip its
    // last child's. Where nothing was painted the mix gives the same pixel back.
    const uint keep = uint(qRound(255 * _opacity));
    const uint rest = 255 - keep;
    // Two channels at a time, each divided by 255 exactly, as the toolkit's own blends do.
    const auto mix = [keep, rest](uint painted, uint below) {
      if (painted == below) return painted;
      uint low = (painted & 0xff00ffu) * keep + (below & 0xff00ffu) * rest;
      low = ((low + ((low >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
      uint high = ((painted >> 8) & 0xff00ffu) * keep + ((below >> 8) & 0xff00ffu) * rest;
      high = (high + ((high >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
      return high | low;
    };
    const QRegion mixed = clip.isEmpty() ? QRegion(pixels) : clip & pixels;
    for (const QRect& r : mixed) {
      for (int y = r.top(); y <= r.bottom(); ++y) {
        // Written in place, not through scanLine(), which would detach the image the painter draws on.
        auto* row = reinterpret_cast<uint*>(const_cast<uchar*>(target->constScanLine(y)));
        const auto* below = reinterpret_cast<const uint*>(under.constScanLine(y - pixels.top()));
        for (int x = r.left(); x <= r.right(); ++x) row[x] = mix(row[x], below[x - pixels.left()]);
      }
    }
    return;
  }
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
    clear.fillRect(QRectF(QPointF(), QSizeF(pixels) / dpr), theme::transparent);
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
