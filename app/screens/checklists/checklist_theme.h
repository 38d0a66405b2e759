#pragma once
// Colours of the checklist runner's photo cells and marks; the shared ones come from the app theme.

#include "components/theme.h"

#include <QColor>

namespace zelmora::ui::checklist_theme {

inline const QColor ringTrack = QColor::fromRgba(0xFFE6E6E6);  // behind a progress ring
inline const QColor ringTrackDark = QColor::fromRgba(0xFF444444);
inline const QColor photoWell = QColor::fromRgba(0xFFEEF1F2);  // a photo cell before its picture
inline const QColor photoWellDark = theme::raisedDark;

}  // namespace zelmora::ui::checklist_theme
