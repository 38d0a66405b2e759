#include "screens/online_orders/order_grid_frame.h"

#include <QScrollArea>

#include <algorithm>

namespace zelmora::ui::order_grid {

int columnsFor(QSize screen) {
  const bool phone = std::min(screen.width(), screen.height()) < 600;
  const bool landscape = screen.width() > screen.height();
  if (phone) return landscape ? 2 : 1;
  return landscape ? 3 : 2;
}

QScrollArea* makeScroll(QWidget* owner, const char* scrollName, const char* contentName, QWidget** content) {
  auto* scroll = new QScrollArea(owner);
  scroll->setObjectName(QString::fromLatin1(scrollName));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(false);
  // Transparent without a style sheet: one on the area would restyle every card under it.
  scroll->viewport()->setAutoFillBackground(false);
  *content = new QWidget;
  (*content)->setObjectName(QString::fromLatin1(contentName));
  scroll->setWidget(*content);
  return scroll;
}

}  // namespace zelmora::ui::order_grid
