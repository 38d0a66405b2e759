#pragma once
// The text fields and buttons of the shift page's blocks (cash in and out,
// opening, closing): an icon in front of the field, and a clear button that
// empties it, closes the keyboard and hands on the empty text.

#include "keyboard/keyboard_fwd.h"

#include <QString>

#include <functional>
#include <optional>

class QColor;
class QLabel;
class QWidget;

namespace zelmora::ui {

// Whole or decimal amounts of cash counted in the drawer.
inline constexpr const char* cashCountPattern = "^[0-9]+([.,]?[0-9]*)?$";

struct ShiftBlockFieldOptions {
  keyboard::KeyboardTextController* controller = nullptr;
  QString placeholder;
  QLabel* icon = nullptr;  // the field takes it
  std::optional<QString> numberInputRegex;
  const char* objectName = "";
  std::function<void(const QString& text)> onText;  // typed, or empty after a clear
};

keyboard::VirtualKeyboardTextField* makeShiftBlockField(ShiftBlockFieldOptions wanted, QWidget* parent);

// An icon label at the fields' icon size.
QLabel* shiftBlockFieldIcon(const QString& text);

// A block button in `colour`, paler while disabled.
QString shiftBlockButtonStyle(const QColor& colour, int horizontalPadding);

}  // namespace zelmora::ui
