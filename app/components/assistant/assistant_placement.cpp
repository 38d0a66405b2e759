/*
 * Works out the panel's rectangle from plain numbers, touching no widget.
 */
#include "components/assistant/assistant_placement.h"

#include <algorithm>

namespace zelmora::ui {

QRectF assistantPanelRect(const AssistantPlacementInputs& in) {
  const bool large = std::min(in.screen.width(), in.screen.height()) >= 600;
  const double margin = large ? 8 : 12;
  const double targetWidth = large ? 600 : 430;
  const double targetHeight = large ? 480 : 640;
  const double width = std::min(targetWidth, in.overlay.width() - 2 * margin);
  // std::clamp needs an upper bound no lower than its lower one; the inner max keeps that when the
  // panel fills the width.
  const double left =
      std::clamp(in.button.center().x() - width / 2, margin, std::max(margin, in.overlay.width() - width - margin));
  const double bottomInset = std::max(in.systemKeyboardInset, in.keyboardInset);
  const double available = in.overlay.height() - bottomInset;
  double top = in.button.bottom() + 8;
  // Overlay 700, inset 300, button ending at 200: 400 - 208 leaves 192, so the panel moves up.
  if (available - top < 260) top = std::max(in.safeTop, 8.0);
  const double height = std::max(100.0, std::min(targetHeight, available - top - std::max(in.safeBottom, 8.0)));
  return QRectF(left, top, width, height);
}

}  // namespace zelmora::ui
