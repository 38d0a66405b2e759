#pragma once
// The small icons of the floor plan and the orders page, drawn with QPainter.

#include <QColor>
#include <QPixmap>
#include <QRectF>

class QPainter;

namespace zelmora::ui {

enum class FloorPlanIcon { person, warning, calendar, bin, verticalDots, textBubble };

void paintFloorPlanIcon(QPainter& painter, FloorPlanIcon icon, const QRectF& box, const QColor& color);
QPixmap floorPlanIconPixmap(FloorPlanIcon icon, int size, const QColor& color, qreal devicePixelRatio = 1.0);

}  // namespace zelmora::ui
