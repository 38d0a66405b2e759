#pragma once
// Sizes of the keyboard panel and its keys, as pure functions of the device
// mode, the screen and the page shown.

#include "keyboard/key.h"
#include "keyboard/type.h"

#include <QMarginsF>
#include <QString>

namespace zelmora::keyboard {

// The layout class of a screen of this logical size: "phonePortrait",
// "phoneLandscape", "tabletPortrait" or "tabletLandscape".
QString deviceModeForSize(double width, double height);
bool isPhoneMode(const QString& deviceMode);
bool isPhoneLandscapeMode(const QString& deviceMode);

struct PanelInputs {
  QString deviceMode;
  double screenWidth = 0;
  double screenHeight = 0;
  double topInset = 0;
  double bottomInset = 0;
  double heightInPercent = 35;
  bool pasteChip = false;
  int rows = 4;
};

inline constexpr double pasteChipPillMargin = 7;  // above and below the pill
inline constexpr double keyAreaGap = 2;           // between the chip (or the top) and the keys

double bottomSpace(const PanelInputs& in);
// All key rows together.
double keyboardHeight(const PanelInputs& in);
double sideSpace(const QString& deviceMode);
// The top system inset the panel keeps clear of (large screens only).
double panelTopInset(const PanelInputs& in);
// The whole panel: top inset, paste chip, key rows and bottom space.
double panelHeight(const PanelInputs& in, double pasteChipPillHeight);

// Widths of the keys of one row, left to right, for a row `width` wide.
QList<double> rowKeyWidths(const KeyboardRows& pageRows, int rowIndex, VirtualKeyboardType page, double width,
                           const QString& deviceMode);

// Space around a key's face inside its cell.
QMarginsF keyFaceMargins(const VirtualKeyboardKey& key, const QString& deviceMode);

}  // namespace zelmora::keyboard
