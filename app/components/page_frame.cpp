/*
 * Lays a page out as a column without margins: the app bar first, then one replaceable body that
 * takes the remaining height.
 */
#include "components/page_frame.h"

#include "components/app_bar.h"
#include "components/theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace zelmora::ui {

PageFrame::PageFrame(QWidget* page) {
  _column = new QVBoxLayout(page);
  _column->setContentsMargins(0, 0, 0, 0);
  _column->setSpacing(0);
  _appBar = new AppBar(page);
  _column->addWidget(_appBar);
}

void PageFrame::setBody(QWidget* body) {
  // Deleting the old body also takes it out of the column.
  delete _body;
  _body = body;
  if (body) _column->addWidget(body, 1);
}

void PageFrame::paintBackground(QWidget* page) {
  QPainter p(page);
  p.fillRect(page->rect(), theme::pageBackground());
}

}  // namespace zelmora::ui
