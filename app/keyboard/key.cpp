/*
 * Builds key values; both named factories go through make(), which fills in the insert text that
 * an action key was not given.
 */
#include "keyboard/key.h"

namespace zelmora::keyboard {

namespace {
QString defaultActionText(VirtualKeyboardKeyAction action) {
  switch (action) {
    case VirtualKeyboardKeyAction::space:
      return QStringLiteral(" ");
    case VirtualKeyboardKeyAction::enter:
      return QStringLiteral("\n");
    default:
      return QString();
  }
}
}  // namespace

VirtualKeyboardKey VirtualKeyboardKey::make(VirtualKeyboardKeyType keyType, std::optional<QString> text,
                                            std::optional<QString> capsText,
                                            std::optional<VirtualKeyboardKeyAction> action) {
  VirtualKeyboardKey key;
  key.keyType = keyType;
  key.action = action;
  key.text = std::move(text);
  key.capsText = std::move(capsText);
  // Only a missing text is filled in, so a given empty string stays as it is. Character keys pass
  // no action and skip both lines. Space gets " " for both texts, while backspace gets an empty
  // string, not a missing one.
  if (action && !key.text) key.text = defaultActionText(*action);
  if (action && !key.capsText) key.capsText = defaultActionText(*action);
  return key;
}

VirtualKeyboardKey VirtualKeyboardKey::character(const QString& text, const QString& capsText) {
  return make(VirtualKeyboardKeyType::string, text, capsText);
}

VirtualKeyboardKey VirtualKeyboardKey::actionKey(VirtualKeyboardKeyAction action) {
  return make(VirtualKeyboardKeyType::action, std::nullopt, std::nullopt, action);
}

}  // namespace zelmora::keyboard
