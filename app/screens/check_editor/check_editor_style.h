#pragma once
// Colours and sizes of the check editor's views, by name.

#include <QColor>

namespace zelmora::ui::check_editor_style {

inline const QColor lineBackground = QColor::fromRgba(0xFFFFFFFF);
inline const QColor lineBackgroundDark = QColor::fromRgba(0xFF212121);         // grey 900
inline const QColor lineHighlight = QColor::fromRgba(0xFFF5F5F5);              // light background grey
inline const QColor lineHighlightDark = QColor::fromRgba(0xFF303030);          // grey 850
inline const QColor secondaryText = QColor::fromRgba(0xFF757575);              // modifier, discount, comment texts
inline const QColor stopRed = QColor::fromRgba(0xFFE53935);
inline const QColor warningOrange = QColor::fromRgba(0xFFFF9800);
inline const QColor chipBackground = QColor::fromRgba(0xFFE8F5E9);
inline const QColor indigo = QColor::fromRgba(0xFF3F51B5);

inline constexpr int marksColumn = 30;
inline constexpr int lineTextSize = 12;
inline constexpr int displayTextSize = 15;
inline constexpr int constructorRunSize = 10;
inline constexpr int selectorSlot = 50;
inline constexpr int selectorTitleSize = 15;

}  // namespace zelmora::ui::check_editor_style
