#pragma once
// The built-in letter layouts and the digits and symbols pages, as tables.

#include "keyboard/key_action.h"

#include <QList>
#include <QString>

#include <optional>

namespace zelmora::keyboard {

enum class VirtualKeyboardDefaultLayouts { russian, english, spanish, arabic, french, german, turkish, kazakh };

// One table entry: a character text, or an action.
struct LayoutEntry {
  QString text;
  std::optional<VirtualKeyboardKeyAction> action;
  LayoutEntry(const char16_t* t) : text(QString::fromUtf16(t)) {}  // NOLINT: tables read as lists of texts
  LayoutEntry(VirtualKeyboardKeyAction a) : action(a) {}            // NOLINT
  bool isAction() const { return action.has_value(); }
};
using LayoutTable = QList<QList<LayoutEntry>>;

const LayoutTable& layoutTable(VirtualKeyboardDefaultLayouts layout);
const LayoutTable& numericTable();
const LayoutTable& symbolsTable();

// The layouts a terminal offers for its cloud's language, in order; never empty.
QList<VirtualKeyboardDefaultLayouts> keyboardLayoutsForCloudLanguage(const std::optional<QString>& language);

}  // namespace zelmora::keyboard
