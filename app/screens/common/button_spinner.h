#pragma once
// A small white spinner centred in a button, shown while the button's action runs.

class QPushButton;

namespace zelmora::ui {

class LoadingWidget;

LoadingWidget* addButtonSpinner(QPushButton* button);

}  // namespace zelmora::ui
