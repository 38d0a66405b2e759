#pragma once
// The offered letter layouts with the active one, and the rows built from them.

#include "keyboard/key.h"
#include "keyboard/layouts.h"

namespace zelmora::keyboard {

class VirtualKeyboardLayoutKeys {
 public:
  int activeIndex() const { return _activeIndex; }

 protected:
  int _activeIndex = 0;
};

class VirtualKeyboardDefaultLayoutKeys : public VirtualKeyboardLayoutKeys {
 public:
  // An empty list falls back to English alone: there is always one layout.
  explicit VirtualKeyboardDefaultLayoutKeys(QList<VirtualKeyboardDefaultLayouts> layouts = {});

  const QList<VirtualKeyboardDefaultLayouts>& layouts() const { return _layouts; }
  VirtualKeyboardDefaultLayouts activeLayoutName() const { return _layouts.at(_activeIndex); }
  const LayoutTable& activeLayout() const { return layoutTable(activeLayoutName()); }
  void switchLanguage();
  QString uppercase(const QString& text) const;

 private:
  QList<VirtualKeyboardDefaultLayouts> _layouts;
};

// Rows of the letters page for the active layout.
KeyboardRows getKeyboardRows(const VirtualKeyboardDefaultLayoutKeys& layoutKeys);
KeyboardRows getKeyboardRowsNumeric();
KeyboardRows getKeyboardRowsSymbols();

}  // namespace zelmora::keyboard
