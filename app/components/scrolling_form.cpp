/*
 * Builds a scroll area whose content is one column held between two equal stretches. Callers fill
 * the column's layout; each resize sets its width again from the viewport and the shape of the
 * window.
 */
#include "components/scrolling_form.h"

#include "components/scroll_animation.h"
#include "components/theme.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace zelmora::ui {

ScrollingForm::ScrollingForm(double wideFraction, double narrowFraction, QWidget* parent)
    : QScrollArea(parent), _wide(wideFraction), _narrow(narrowFraction) {
  setObjectName(QStringLiteral("scrollingForm"));
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  _columnWidget = new QWidget;
  _column = new QVBoxLayout(_columnWidget);
  _column->setContentsMargins(0, 16, 0, 16);
  _column->setSpacing(12);
  row->addWidget(_columnWidget);
  row->addStretch(1);
  setWidget(content);
}

void ScrollingForm::scrollToEnd() {
  // The end is read once, at the call, so content that grows during the move does not shift the
  // target.
  ScrollAnimation::of(this)->animateTo(verticalScrollBar()->maximum(), theme::scrollMs, theme::easeOut());
}

bool ScrollingForm::isScrollable() const { return verticalScrollBar()->maximum() > 0; }

void ScrollingForm::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  fitColumn();
}

void ScrollingForm::fitColumn() {
  // The shape is judged on the whole window, while the width below is a share of the viewport.
  const QWidget* page = window() ? window() : this;
  const QSize screen = page->size();
  // 1280 by 800 is wide because it is wider than high, 1200 by 1920 because its shortest side
  // passes 1000; 800 by 1280 is narrow.
  const bool wide = std::min(screen.width(), screen.height()) > 1000 || screen.width() > screen.height();
  const int w = int(viewport()->width() * (wide ? _wide : _narrow));
  _columnWidget->setFixedWidth(std::max(0, w));
}

}  // namespace zelmora::ui
