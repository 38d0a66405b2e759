#pragma once
// The edited value of a keyboard text field: text, selection and composing
// range, in UTF-16 code units. A selection of -1, -1 means "no selection".

#include <QString>

namespace zelmora::keyboard {

struct TextValue {
  QString text;
  int selectionBase = -1;
  int selectionExtent = -1;
  int composingStart = -1;
  int composingEnd = -1;

  int selectionStart() const { return qMin(selectionBase, selectionExtent); }
  int selectionEnd() const { return qMax(selectionBase, selectionExtent); }
  bool isCollapsedAt(int pos) const { return selectionBase == pos && selectionExtent == pos; }
  static TextValue withCursor(QString text, int cursor) { return {std::move(text), cursor, cursor, -1, -1}; }
  bool operator==(const TextValue&) const = default;
};

}  // namespace zelmora::keyboard
