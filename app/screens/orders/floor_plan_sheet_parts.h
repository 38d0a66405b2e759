#pragma once
// Parts the two floor-plan sheets share: the green title bar, the field
// labels and the way a sheet closes its own route.

#include <QString>

class QLabel;
class QWidget;

namespace zelmora::ui {

QWidget* floorPlanSheetTitle(const QString& title);
QLabel* floorPlanSheetLabel(const QString& text);
// Pops the route that shows `content` (nothing when it is gone already).
void closeFloorPlanSheet(QWidget* content);

}  // namespace zelmora::ui
