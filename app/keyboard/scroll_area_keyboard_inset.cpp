#include "keyboard/scroll_area_keyboard_inset.h"

#include "components/scroll_animation.h"
#include "components/theme.h"
#include "utils/clock.h"

#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace zelmora::keyboard {

ScrollAreaKeyboardInset::ScrollAreaKeyboardInset(QScrollArea* area) : QObject(area), _area(area) {
  setObjectName(QStringLiteral("scrollAreaKeyboardInset"));
}

QScrollArea* ScrollAreaKeyboardInset::scrollAreaOf(QWidget* field) {
  for (QWidget* w = field ? field->parentWidget() : nullptr; w; w = w->parentWidget()) {
    if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget() && area->widget()->isAncestorOf(field))
      return area;
    if (w->isWindow()) break;
  }
  return nullptr;
}

ScrollAreaKeyboardInset* ScrollAreaKeyboardInset::of(QScrollArea* area) {
  if (!area) return nullptr;
  auto* existing = area->findChild<ScrollAreaKeyboardInset*>(QString(), Qt::FindDirectChildrenOnly);
  return existing ? existing : new ScrollAreaKeyboardInset(area);
}

void ScrollAreaKeyboardInset::keepAbove(QWidget* field, int panelTopGlobal) {
  if (!_area || !_area->widget() || !field) return;
  QWidget* viewport = _area->viewport();
  auto* animation = ui::ScrollAnimation::of(_area);
  if (_covered.isEmpty()) {
    // A padding still held while the area scrolls back is no part of the content's own margins.
    if (_padding == 0) _baseMargins = _area->widget()->contentsMargins();
    _originValue = animation->target();
  }
  const int gap = ui::theme::fieldGapAboveKeyboard;
  // The padding also holds the gap, so the last field can keep it too.
  const int viewportBottomGlobal = viewport->mapToGlobal(QPoint(0, viewport->height())).y();
  const int covered = viewportBottomGlobal - panelTopGlobal;
  _covered.insert(field, covered > 0 ? covered + gap : 0);
  applyPadding(*std::max_element(_covered.cbegin(), _covered.cend()));

  // Positions in the content do not depend on the scroll position, so the
  // target holds while a previous move is still running.
  const int value = _area->verticalScrollBar()->value();
  const int fieldTop = field->mapTo(viewport, QPoint(0, 0)).y() + value;
  const int fieldBottom = fieldTop + field->height();
  const int visibleHeight = std::clamp(viewport->mapFromGlobal(QPoint(0, panelTopGlobal)).y(), 0, viewport->height());
  const int shown = animation->target();
  int target = shown;
  if (fieldBottom + gap > shown + visibleHeight) target = fieldBottom + gap - visibleHeight;
  if (fieldTop - gap < target) target = std::max(0, fieldTop - gap);  // a tall field shows its top
  if (target != shown) animation->animateTo(target, ui::theme::scrollMs, ui::theme::easeOut());
}

void ScrollAreaKeyboardInset::release(const QObject* field, bool fieldGone) {
  if (!_covered.remove(field) || !_area) return;
  if (!_covered.isEmpty()) {
    applyPadding(*std::max_element(_covered.cbegin(), _covered.cend()));
    return;
  }
  if (fieldGone) applyPadding(0);
  ui::ScrollAnimation::of(_area)->animateTo(_originValue, ui::theme::scrollMs, ui::theme::easeOut());
  // The padding goes once the area is back: dropped at once, it would cut the scroll range
  // under the shown position and the content would jump there.
  QPointer<ScrollAreaKeyboardInset> self(this);
  appClock().callAfter(
      ui::theme::scrollMs,
      [self] {
        if (self && self->_covered.isEmpty()) self->applyPadding(0);
      },
      this);
}

void ScrollAreaKeyboardInset::applyPadding(int padding) {
  if (padding == _padding || !_area || !_area->widget()) return;
  _padding = padding;
  QMargins margins = _baseMargins;
  margins.setBottom(_baseMargins.bottom() + padding);
  QWidget* content = _area->widget();
  content->setContentsMargins(margins);
  // The scroll range follows the content's new size at once, so a move that
  // starts now can reach past the old end.
  if (content->layout()) content->layout()->activate();
  if (_area->widgetResizable()) {
    const QSize wanted = _area->viewport()->size().expandedTo(content->minimumSizeHint());
    content->resize(QSize(content->width(), wanted.height()));
  }
}

}  // namespace zelmora::keyboard
