/*
 * Holds a lighter and a darker shade for each of two materials, all fully opaque, as inline
 * constants.
 */
#pragma once
// Colours of the tap illustrations.

#include "components/theme.h"

#include <QColor>

namespace zelmora::ui::tap_theme {

inline const QColor beerTop = QColor::fromRgba(0xFFFFC94A);
inline const QColor beerBottom = QColor::fromRgba(0xFFC67A12);
inline const QColor metal = QColor::fromRgba(0xFFC8C8C8);
inline const QColor metalDark = QColor::fromRgba(0xFF8A8A8A);

}  // namespace zelmora::ui::tap_theme
