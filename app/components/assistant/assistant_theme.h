#pragma once
// Colours of the assistant panel, its messages and its bird; the shared ones come from the app theme.

#include "components/theme.h"

#include <QColor>

namespace zelmora::ui::assistant_theme {

inline const QColor codeBackground = QColor::fromRgba(0xFFF1F3F2);  // code blocks of a message
inline const QColor codeBackgroundDark = theme::cardDark;
inline const QColor quoteBackground = theme::withAlpha(theme::green, 0x14);  // quotes, the operator's bubble
inline const QColor quoteBackgroundDark = theme::withAlpha(theme::green, 0x33);
inline const QColor selectedFill = theme::withAlpha(theme::green, 0x1F);  // the chosen conversation
inline const QColor birdBelly = QColor::fromRgba(0xFFE8F6EE);
inline const QColor birdTuft = QColor::fromRgba(0xFF1B8A49);
inline const QColor messageInk = QColor::fromRgba(0xFF1D1D1F);  // message text, the bird's eyes

}  // namespace zelmora::ui::assistant_theme
