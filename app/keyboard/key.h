#pragma once
// One key of the on-screen keyboard.

#include "keyboard/key_action.h"
#include "keyboard/key_type.h"

#include <QList>
#include <QString>

#include <optional>

namespace zelmora::keyboard {

struct VirtualKeyboardKey {
  std::optional<QString> text;
  std::optional<QString> capsText;
  VirtualKeyboardKeyType keyType = VirtualKeyboardKeyType::string;
  std::optional<VirtualKeyboardKeyAction> action;

  // An action key without its own text inserts " " for space, "\n" for
  // enter and nothing for the others.
  static VirtualKeyboardKey make(VirtualKeyboardKeyType keyType, std::optional<QString> text = std::nullopt,
                                 std::optional<QString> capsText = std::nullopt,
                                 std::optional<VirtualKeyboardKeyAction> action = std::nullopt);
  static VirtualKeyboardKey character(const QString& text, const QString& capsText);
  static VirtualKeyboardKey actionKey(VirtualKeyboardKeyAction action);

  bool isAction(VirtualKeyboardKeyAction a) const { return keyType == VirtualKeyboardKeyType::action && action == a; }
  bool operator==(const VirtualKeyboardKey&) const = default;
};

using KeyboardRow = QList<VirtualKeyboardKey>;
using KeyboardRows = QList<KeyboardRow>;

}  // namespace zelmora::keyboard
