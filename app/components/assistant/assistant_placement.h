#pragma once
// Where the assistant's panel lies in the overlay: beside its button, moved
// or shortened so that it ends above the on-screen keyboard, over the button
// at the top of the screen when less than 260 pixels remain below it.

#include <QRectF>
#include <QSizeF>

namespace zelmora::ui {

struct AssistantPlacementInputs {
  QSizeF screen;    // the whole screen, logical pixels
  QSizeF overlay;   // the overlay the panel lies in
  QRectF button;    // the button, in the overlay's coordinates
  double safeTop = 0;
  double safeBottom = 0;
  double systemKeyboardInset = 0;  // the platform's keyboard
  double keyboardInset = 0;        // the app's on-screen keyboard, as the composer reports it
};

QRectF assistantPanelRect(const AssistantPlacementInputs& in);

}  // namespace zelmora::ui
