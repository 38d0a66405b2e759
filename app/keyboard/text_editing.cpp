/*
 * Computes the value that follows a key press without touching the old one, and decides which
 * texts a field may take. insertText() builds the whole new text first and then asks the
 * InputFilter, so a filter has to accept half-typed states too. backspace() asks no filter. Both
 * take a negative selection as a cursor at the end of the text.
 */
#include "keyboard/text_editing.h"

namespace zelmora::keyboard {

namespace {
// PCRE lets "$" match before a trailing "\n"; the filters are meant to look at
// the whole text, so an unescaped "$" outside a class becomes "\z".
QString endOnlyPattern(const QString& pattern) {
  // Turns "^\d+$" into "^\d+\z", while the dollar signs in "\$" and "[$]" stay as they are.
  QString out;
  out.reserve(pattern.size() + 4);
  bool inClass = false;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern.at(i);
    if (c == u'\\' && i + 1 < pattern.size()) {
      out.append(c);
      out.append(pattern.at(++i));
      continue;
    }
    if (inClass) {
      if (c == u']') inClass = false;
      out.append(c);
      continue;
    }
    if (c == u'[') {
      inClass = true;
      out.append(c);
      // A "]" right after "[" or "[^" is a literal.
      if (i + 1 < pattern.size() && pattern.at(i + 1) == u'^') out.append(pattern.at(++i));
      if (i + 1 < pattern.size() && pattern.at(i + 1) == u']') out.append(pattern.at(++i));
      continue;
    }
    if (c == u'$') {
      out.append(QStringLiteral("\\z"));
      continue;
    }
    out.append(c);
  }
  return out;
}

int clampTo(int v, int length) { return qBound(0, v, length); }
}  // namespace

InputFilter::InputFilter(const QString& pattern)
    : _set(true), _pattern(pattern), _expression(endOnlyPattern(pattern)) {}

InputFilter::InputFilter(const QRegularExpression& expression)
    : _set(true), _pattern(expression.pattern()),
      _expression(endOnlyPattern(expression.pattern()), expression.patternOptions()) {}

bool InputFilter::accepts(const QString& text) const {
  if (!_set) return true;
  // A broken expression accepts nothing rather than everything.
  if (!_expression.isValid()) return false;
  return _expression.match(text).hasMatch();
}

bool isUtf16SurrogatePairAt(const QString& text, int index) {
  // For a pair stored in units 1 and 2, only index 2, the gap between its halves, gives true.
  if (index - 1 < 0 || index >= text.size()) return false;
  return (text.at(index - 1).unicode() & 0xFC00) == 0xD800 && (text.at(index).unicode() & 0xFC00) == 0xDC00;
}

std::optional<TextValue> insertText(const TextValue& value, const QString& inserted, const InputFilter& filter) {
  const int length = int(value.text.size());
  int start = value.selectionStart();
  int end = value.selectionEnd();
  // With no selection, "c" typed into "ab" gives "abc".
  if (start < 0) start = length;
  if (end < 0) end = length;
  start = clampTo(start, length);
  end = clampTo(end, length);
  if (start > end) std::swap(start, end);
  QString next = value.text;
  next.replace(start, end - start, inserted);
  if (!filter.accepts(next)) return std::nullopt;
  return TextValue::withCursor(std::move(next), start + int(inserted.size()));
}

TextValue backspace(const TextValue& value) {
  const int length = int(value.text.size());
  int a = value.selectionStart();
  int b = value.selectionEnd();
  if (a < 0 || b < 0) a = b = length;
  a = clampTo(a, length);
  b = clampTo(b, length);
  if (a == b) {
    if (a == 0) {
      // Nothing to delete: a cursor already at 0 gives back an equal value, and setting that on
      // the controller emits nothing.
      if (value.isCollapsedAt(0)) return value;
      TextValue v = value;
      v.selectionBase = v.selectionExtent = 0;
      v.composingStart = v.composingEnd = -1;
      return v;
    }
    --a;
  }
  // A range that cuts a pair is widened to hold both halves. With a pair in units 1 and 2 and the
  // cursor at 3, a steps to 2 and then to 1.
  if (isUtf16SurrogatePairAt(value.text, a)) --a;
  if (isUtf16SurrogatePairAt(value.text, b)) ++b;
  QString next = value.text;
  next.remove(a, b - a);
  return TextValue::withCursor(std::move(next), a);
}

}  // namespace zelmora::keyboard
