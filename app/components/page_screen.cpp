/*
 * Lays the screen out as a column without gaps, bar above body, and fills its background at paint
 * time.
 */
#include "components/page_screen.h"

#include "components/app_bar.h"
#include "components/theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace zelmora::ui {

PageScreen::PageScreen(QWidget* parent) : Screen(parent) {
  _column = new QVBoxLayout(this);
  _column->setContentsMargins(0, 0, 0, 0);
  _column->setSpacing(0);
  _appBar = new AppBar(this);
  _column->addWidget(_appBar);
}

void PageScreen::setBody(QWidget* body) {
  if (_body) delete _body;
  _body = body;
  // The stretch of 1 gives the body the height the bar leaves.
  if (body) _column->addWidget(body, 1);
}

void PageScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), theme::pageBackground());
}

}  // namespace zelmora::ui
