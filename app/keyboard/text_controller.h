#pragma once
// The text controller a keyboard field edits: the screen owns it, the field
// shows it and the on-screen keyboard changes it in place.

#include "keyboard/text_value.h"

#include <QObject>

namespace zelmora::keyboard {

class KeyboardTextController final : public QObject {
  Q_OBJECT
 public:
  explicit KeyboardTextController(QObject* parent = nullptr) : QObject(parent) {}
  explicit KeyboardTextController(const QString& text, QObject* parent = nullptr)
      : QObject(parent), _value{text} {}

  const TextValue& value() const { return _value; }
  QString text() const { return _value.text; }
  void setValue(const TextValue& value);
  // A new text with the cursor at its end, as screens set it.
  void setText(const QString& text);
  void setSelection(int base, int extent);
  void clear() { setText(QString()); }

 Q_SIGNALS:
  void changed();

 private:
  TextValue _value;
};

}  // namespace zelmora::keyboard
