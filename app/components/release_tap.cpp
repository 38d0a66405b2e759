/*
 * Remembers a left press until the left release, which spends it and counts as a tap when it lands
 * inside the owner's rectangle.
 */
#include "components/release_tap.h"

#include <QMouseEvent>
#include <QWidget>

namespace zelmora::ui {

void ReleaseTap::press(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) _pressed = true;
  event->accept();
}

bool ReleaseTap::release(const QWidget* owner, QMouseEvent* event) {
  event->accept();
  if (!_pressed || event->button() != Qt::LeftButton) return false;
  _pressed = false;
  return owner->rect().contains(event->position().toPoint());
}

}  // namespace zelmora::ui
