#pragma once
// Parts the two floor-plan sheets share: the green title bar and the field
// labels.

#include <QString>

class QLabel;
class QWidget;

namespace zelmora::ui {

QWidget* floorPlanSheetTitle(const QString& title);
QLabel* floorPlanSheetLabel(const QString& text);

}  // namespace zelmora::ui
