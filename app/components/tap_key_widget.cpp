/*
 * Remembers a left press and calls tap() if the matching release lands inside, accepting both
 * events so that they do not pass to the parent.
 */
#include "components/tap_key_widget.h"

#include <QMouseEvent>

namespace zelmora::ui {

void TapKeyWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) _pressed = true;
  event->accept();
}

void TapKeyWidget::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (!_pressed || event->button() != Qt::LeftButton) return;
  _pressed = false;
  if (rect().contains(event->position().toPoint())) tap();
}

}  // namespace zelmora::ui
