#pragma once
// A camera drawn in code: body, lens and the viewfinder bump.

#include <QColor>
#include <QPixmap>
#include <QRectF>

class QPainter;

namespace zelmora::ui {

// The camera in `box` (drawn in a 24 × 24 design square scaled to it).
void paintCamera(QPainter& painter, const QRectF& box, const QColor& colour);
// The camera on a transparent `size` square.
QPixmap cameraGlyphPixmap(int size, const QColor& colour, qreal devicePixelRatio = 1.0);

}  // namespace zelmora::ui
