/*
 * Builds the scroll areas in layers, each function refining the one before. The area is returned
 * without a parent, so the caller must place it; the column belongs to its content.
 */
#include "screens/common/centred_scroll_column.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelmora::ui {

QScrollArea* makePageScrollArea() {
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->viewport()->setAutoFillBackground(false);
  return scroll;
}

QScrollArea* makeVerticalPageScrollArea() {
  QScrollArea* scroll = makePageScrollArea();
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return scroll;
}

CentredScrollColumn makeCentredScrollColumn(const QMargins& margins, int spacing) {
  CentredScrollColumn made;
  made.scroll = makeVerticalPageScrollArea();
  auto* content = new QWidget;
  auto* outer = new QHBoxLayout(content);
  outer->setContentsMargins(margins);
  outer->addStretch(1);
  auto* columnBox = new QWidget;
  columnBox->setMaximumWidth(600);
  made.column = new QVBoxLayout(columnBox);
  made.column->setContentsMargins(0, 0, 0, 0);
  made.column->setSpacing(spacing);
  // The high stretch gives the column nearly all the width until its maximum: of 1000 px without
  // margins it takes 600, and the side stretches share the rest equally.
  outer->addWidget(columnBox, 100);
  outer->addStretch(1);
  made.scroll->setWidget(content);
  return made;
}

}  // namespace zelmora::ui
