#pragma once
// The rounded box a camera's live picture is painted in: filled with
// `background` and the painter clipped to it, the picture then drawn over.

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace zelmora::ui {

inline void beginCameraPreviewBox(QPainter& p, const QWidget& box, const QColor& background) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(box.rect()), 16, 16);
  p.setClipPath(clip);
  p.fillRect(box.rect(), background);
}

}  // namespace zelmora::ui
