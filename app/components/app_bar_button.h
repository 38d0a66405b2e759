#pragma once
// The square buttons of the app bar: flat, white on the green bar, one
// app-bar button side wide.

#include "components/icons.h"

class QPushButton;
class QWidget;

namespace zelmora::ui {

// An empty square button (the caller sets its icon or content).
QPushButton* appBarButton(const char* objectName);
// A square button showing `icon` in white at `iconSize`.
QPushButton* appBarIconButton(const char* objectName, Icon icon, int iconSize);
// The standard back arrow ("backButton"): pops `page`'s route when it may go.
QPushButton* appBarBackButton(QWidget* page);
// A row for the bar's action side holding `button`, inset from the bar's end.
QWidget* appBarActionRow(QWidget* button);

}  // namespace zelmora::ui
