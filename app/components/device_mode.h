#pragma once
// The layout class a screen follows: that of its window's logical size
// ("phonePortrait", "phoneLandscape", "tabletPortrait" or "tabletLandscape").

#include <QString>

class QWidget;

namespace zelmora::ui {

QString windowDeviceMode(const QWidget& widget);
// Whether the widget's window has one of the two phone layouts.
bool isShownOnPhone(const QWidget& widget);

}  // namespace zelmora::ui
