/*
 * Keeps the list of offered layouts with an active index, and turns layout tables into rows of
 * keys. Each character key gets its capital form while the rows are built, using the active
 * layout's rules on the letters page. Rows therefore have to be built again after switchLanguage.
 */
#include "keyboard/layout_keys.h"

namespace zelmora::keyboard {

VirtualKeyboardDefaultLayoutKeys::VirtualKeyboardDefaultLayoutKeys(QList<VirtualKeyboardDefaultLayouts> layouts)
    : _layouts(std::move(layouts)) {
  // activeLayoutName reads the list at the active index, which starts at 0, so the list must not
  // be empty.
  if (_layouts.isEmpty()) _layouts = {VirtualKeyboardDefaultLayouts::english};
}

void VirtualKeyboardDefaultLayoutKeys::switchLanguage() {
  const int next = _activeIndex + 1;
  // The index wraps at the end: with two layouts it goes 0, 1, 0.
  _activeIndex = next == int(_layouts.size()) ? 0 : next;
}

QString VirtualKeyboardDefaultLayoutKeys::uppercase(const QString& text) const {
  // Turkish has a dotted capital I; the standard mapping would give "I".
  if (activeLayoutName() == VirtualKeyboardDefaultLayouts::turkish && text == u"i") return QStringLiteral("\u0130");
  // The capital sharp s, never "SS".
  if (text == u"\u00DF") return QStringLiteral("\u1E9E");
  // Turkish dotless i needs no special case, as the standard mapping already gives a plain I.
  return text.toUpper();
}

namespace {
KeyboardRows rowsFromTable(const LayoutTable& table, const std::function<QString(const QString&)>& upper) {
  KeyboardRows rows;
  rows.reserve(table.size());
  for (const auto& tableRow : table) {
    KeyboardRow row;
    row.reserve(tableRow.size());
    for (const auto& entry : tableRow) {
      row.append(entry.isAction() ? VirtualKeyboardKey::actionKey(*entry.action)
                                  : VirtualKeyboardKey::character(entry.text, upper(entry.text)));
    }
    rows.append(row);
  }
  return rows;
}
}  // namespace

KeyboardRows getKeyboardRows(const VirtualKeyboardDefaultLayoutKeys& layoutKeys) {
  return rowsFromTable(layoutKeys.activeLayout(), [&](const QString& t) { return layoutKeys.uppercase(t); });
}

KeyboardRows getKeyboardRowsNumeric() {
  return rowsFromTable(numericTable(), [](const QString& t) { return t.toUpper(); });
}

KeyboardRows getKeyboardRowsSymbols() {
  return rowsFromTable(symbolsTable(), [](const QString& t) { return t.toUpper(); });
}

}  // namespace zelmora::keyboard
