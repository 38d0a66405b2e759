#pragma once
// Parts the two floor-plan sheets share: the green title bar, the field
// labels and the way a sheet closes its own route.

#include "utils/task_fwd.h"

#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QWidget;

namespace zelmora::ui {

QWidget* floorPlanSheetTitle(const QString& title);
QLabel* floorPlanSheetLabel(const QString& text);
// Pops the route that shows `content` (nothing when it is gone already).
void closeFloorPlanSheet(QWidget* content);
// How an add request ends: `finish(added)` while the sheet is still shown
// (it closes on success, shows its form again otherwise); a refusal is told
// in the error dialog with `error`.
QCoro::Task<void> endFloorPlanAdd(QPointer<QWidget> sheet, bool added, std::function<void(bool added)> finish,
                                  QString error);

}  // namespace zelmora::ui
