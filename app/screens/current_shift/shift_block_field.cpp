/*
 * Builds the fields, icons and button style shared by the cash blocks. Typing and clearing both
 * end in the caller's onText, so a block needs one handler for its text.
 */
#include "screens/current_shift/shift_block_field.h"

#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"

#include <QLabel>
#include <QPointer>

#include <memory>

namespace zelmora::ui {

keyboard::VirtualKeyboardTextField* makeShiftBlockField(ShiftBlockFieldOptions wanted, QWidget* parent) {
  // The clear handler must be in the options before the field exists, so it holds this shared
  // pointer, filled after construction. The QPointer turns null once the field is destroyed.
  auto made = std::make_shared<QPointer<keyboard::VirtualKeyboardTextField>>();
  keyboard::VirtualKeyboardTextFieldOptions options;
  options.controller = wanted.controller;
  options.placeholder = wanted.placeholder;
  options.prefix = wanted.icon;
  options.numberInputRegex = wanted.numberInputRegex;
  options.onChanged = [onText = wanted.onText](const QString& text, const keyboard::TextValue&) { onText(text); };
  // The controller is emptied first, so onText reports the empty text when the field already is
  // empty. Both controller and onText must be set.
  options.onClear = [controller = wanted.controller, made, onText = wanted.onText] {
    controller->clear();
    if (*made) (*made)->hideKeyboard();
    onText(QString());
  };
  auto* field = new keyboard::VirtualKeyboardTextField(std::move(options), parent);
  *made = field;
  field->setObjectName(QString::fromLatin1(wanted.objectName));
  return field;
}

QLabel* shiftBlockFieldIcon(const QString& text) {
  auto* icon = new QLabel(text);
  icon->setFont(theme::font(18));
  return icon;
}

QString shiftBlockButtonStyle(const QColor& colour, int horizontalPadding) {
  return QStringLiteral("QPushButton{background:%1;color:%4;border:none;border-radius:10px;padding:0 %3px;}"
                        "QPushButton:disabled{background:%2;}")
      .arg(colour.name(), colour.lighter(150).name(), QString::number(horizontalPadding), theme::white.name());
}

}  // namespace zelmora::ui
