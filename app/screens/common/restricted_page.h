#pragma once
// The page shown in place of a screen the signed-in staff member may not use.

#include "components/page_screen.h"

class QLabel;

namespace zelmora::ui {

class RebuildEvents;

class RestrictedPage final : public PageScreen {
  Q_OBJECT

 public:
  static QString noAccessMessage();    // the usual message
  static QString terminalOnlyMessage();  // the cash-shift page without a signed-in terminal

  // `message` is the Russian text; `staffName` the signed-in staff member's name
  // (read once, empty without one). With `rebuildEvents` the bar carries the
  // trailing buttons; without, no actions.
  RestrictedPage(bool hideLogo, const QString& message, RebuildEvents* rebuildEvents = nullptr,
                 const QString& staffName = {}, QWidget* parent = nullptr);
  QLabel* messageLabel() const { return _message; }

 private:
  QLabel* _message;
};

}  // namespace zelmora::ui
