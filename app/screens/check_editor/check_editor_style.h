#pragma once
// Colours and sizes of the check editor's views, by name.

#include "components/theme.h"

#include <QColor>

namespace zelmora::ui::check_editor_style {

inline const QColor lineBackground = theme::white;
inline const QColor lineBackgroundDark = theme::darkSurface;
inline const QColor lineHighlight = theme::paleGrey;              // light background grey
inline const QColor lineHighlightDark = theme::darkBackground;
inline const QColor secondaryText = theme::secondaryText;  // modifier, discount, comment texts
inline const QColor stopRed = QColor::fromRgba(0xFFE53935);
inline const QColor warningOrange = theme::amber;
inline const QColor chipBackground = QColor::fromRgba(0xFFE8F5E9);
inline const QColor indigo = QColor::fromRgba(0xFF3F51B5);

inline constexpr int marksColumn = 30;
inline constexpr int lineTextSize = 12;
inline constexpr int displayTextSize = 15;
inline constexpr int constructorRunSize = 10;
inline constexpr int selectorSlot = 50;
inline constexpr int selectorTitleSize = 15;

}  // namespace zelmora::ui::check_editor_style
