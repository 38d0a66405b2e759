/*
 * Paints a dim layer over its whole area, places one content widget on it, and turns a press and a
 * release that both miss the content into tappedOutside. The content is placed on construction, on
 * each resize and whenever Qt asks for a new layout. Mouse presses, releases and wheel turns are
 * accepted here, so they go no further.
 */
#include "components/modal_barrier.h"

#include "components/theme.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace zelmora::ui {

ModalBarrier::ModalBarrier(QWidget* content, Placement placement, QWidget* parent)
    : QWidget(parent), _content(content), _placement(placement) {
  setObjectName(QStringLiteral("modalBarrier"));
  setAttribute(Qt::WA_NoMousePropagation);
  setFocusPolicy(Qt::StrongFocus);  // keys stay with the modal route, not the page below
  content->setParent(this);
  content->show();
  layoutContent();
}

void ModalBarrier::layoutContent() {
  if (!_content) return;
  const QSize hint = _content->sizeHint();
  switch (_placement) {
    case Placement::Center: {
      // In a window 300 wide maxW is at most 220. The lower bound is cut to maxW as well, because
      // std::clamp must not get a low bound above its high one.
      const int maxW = std::max(0, std::min(theme::dialogMaxWidth, width() - 80));
      const int w = std::clamp(hint.width(), std::min(theme::dialogMinWidth, maxW), maxW);
      int h = _content->hasHeightForWidth() ? _content->heightForWidth(w) : hint.height();
      h = std::clamp(h, 0, std::max(0, height() - 48));
      _content->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
      break;
    }
    case Placement::Bottom: {
      int h = _content->hasHeightForWidth() ? _content->heightForWidth(width()) : hint.height();
      // Nine tenths in whole numbers: a window 801 high gives a sheet of at most 720.
      h = std::clamp(h, 0, height() * 9 / 10);
      _content->setGeometry(0, height() - h, width(), h);
      break;
    }
    case Placement::BottomFullHeight:
      _content->setGeometry(rect());
      break;
  }
}

void ModalBarrier::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), theme::barrier);
}

void ModalBarrier::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutContent();
}

void ModalBarrier::mousePressEvent(QMouseEvent* event) {
  // Kept until the release, so a drag that starts inside the content and ends on the barrier isn't
  // a tap.
  _pressedOutside = !(_content && _content->geometry().contains(event->position().toPoint()));
  event->accept();
}

void ModalBarrier::mouseReleaseEvent(QMouseEvent* event) {
  const bool outside = !(_content && _content->geometry().contains(event->position().toPoint()));
  event->accept();
  if (_pressedOutside && outside) {
    _pressedOutside = false;
    Q_EMIT tappedOutside();
  }
}

bool ModalBarrier::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonDblClick:
      // A quick second tap is still a tap.
      mousePressEvent(static_cast<QMouseEvent*>(event));
      return true;
    case QEvent::Wheel:
      event->accept();
      return true;
    case QEvent::LayoutRequest:
      // No QLayout manages the content, so a changed size hint has to be applied by hand.
      layoutContent();
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

}  // namespace zelmora::ui
