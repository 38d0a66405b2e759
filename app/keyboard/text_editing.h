#pragma once
// The two edits the on-screen keyboard makes, as pure functions.

#include "keyboard/text_value.h"

#include <QRegularExpression>

#include <optional>

namespace zelmora::keyboard {

// The field's insertion filter. The whole resulting text is searched with
// the expression (so its anchors decide); "$" matches only at the very end,
// never before a final line break.
class InputFilter {
 public:
  InputFilter() = default;
  explicit InputFilter(const QString& pattern);
  explicit InputFilter(const QRegularExpression& expression);

  bool isSet() const { return _set; }
  bool isValid() const { return _expression.isValid(); }
  bool accepts(const QString& text) const;
  QString pattern() const { return _pattern; }

 private:
  bool _set = false;
  QString _pattern;
  QRegularExpression _expression;
};

// Replaces the selection with `inserted` and puts a collapsed cursor after it;
// nullopt when the filter rejects the result.
std::optional<TextValue> insertText(const TextValue& value, const QString& inserted, const InputFilter& filter);

// Deletes the selection, or the character before the cursor (a surrogate pair whole).
TextValue backspace(const TextValue& value);

bool isUtf16SurrogatePairAt(const QString& text, int index);

}  // namespace zelmora::keyboard
