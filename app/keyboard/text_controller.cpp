/*
 * Holds the edited value and emits changed() only when text, selection or composing range really
 * differ, so setting an equal value notifies nobody.
 */
#include "keyboard/text_controller.h"

namespace zelmora::keyboard {

void KeyboardTextController::setValue(const TextValue& value) {
  if (value == _value) return;
  _value = value;
  Q_EMIT changed();
}

void KeyboardTextController::setText(const QString& text) { setValue(TextValue::withCursor(text, int(text.size()))); }

void KeyboardTextController::setSelection(int base, int extent) {
  TextValue v = _value;
  v.selectionBase = base;
  v.selectionExtent = extent;
  setValue(v);
}

}  // namespace zelmora::keyboard
