#pragma once
// What the EGAIS scanning pages share around their camera: the torch and
// camera switch in the title bar, and the glyphs of their panels.

#include "components/egais/egais_action_button.h"

#include <QPixmap>

#include <functional>

class QColor;
class QString;
class QToolButton;
class QWidget;

namespace zelmora::ui {

class AppBar;
class CameraScannerView;

// The two buttons, named `torchName` and `switchName`, as the bar's actions.
void addEgaisCameraButtons(AppBar& bar, const char* torchName, const char* switchName, QToolButton*& torch,
                           QToolButton*& switcher);
// A tap flips the torch or the camera of `camera`, then `changed` runs.
void connectEgaisCameraButtons(QWidget* page, QToolButton* torch, QToolButton* switcher, CameraScannerView* camera,
                               std::function<void()> changed);
// Turns the picture in a landscape `mode`; shows only the buttons the camera can use.
void showEgaisCamera(CameraScannerView* camera, QToolButton* torch, QToolButton* switcher, const QString& mode);
QPixmap egaisButtonGlyph(EgaisButtonIcon icon, const QColor& color, qreal ratio);

}  // namespace zelmora::ui
