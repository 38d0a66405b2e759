#include "components/list_page_frame.h"

#include "components/menu_bottom_liquid.h"
#include "components/menu_top.h"
#include "components/resizing_body.h"
#include "state/app_state_model.h"

#include <QScrollArea>

namespace zelmora::ui {

bool presentListPageToken(const std::optional<QString>& token) { return token && !token->isEmpty(); }

bool hasStaffToken(const AppStateModel& model) { return presentListPageToken(model.getStaffToken()); }

ListPageFrame::ListPageFrame(AppStateModel& model, std::function<void()> layout, bool followChildren) : _model(model) {
  if (!layout) layout = [this] { this->layout(); };
  _body = new ResizingBody(std::move(layout), followChildren);
}

void ListPageFrame::setContent(std::initializer_list<QWidget*> content) {
  _content.clear();
  for (QWidget* w : content) {
    if (!w) continue;
    if (w->parentWidget() != _body) w->setParent(_body);
    _content.emplace_back(w);
  }
}

MenuTop* ListPageFrame::addDateBar(std::function<void()> onChanged) {
  _dateBar = new MenuTop(_model, {.onChanged = std::move(onChanged)}, _body);
  return _dateBar;
}

bool ListPageFrame::ensureBottomBar(bool variant, const std::function<bool(MenuBottomLiquidOptions&)>& fill) {
  if (_bottomMade && _bottomVariant == variant) return false;
  delete _bottomBar.data();
  _bottomMade = true;
  _bottomVariant = variant;
  MenuBottomLiquidOptions options;
  if (fill(options)) {
    _bottomBar = new MenuBottomLiquid(_model, std::move(options), _body);
    _bottomBar->show();
  }
  return true;
}

MenuBottomLiquid* ListPageFrame::bottomBar() const { return _bottomBar.data(); }

void ListPageFrame::removeBottomBar() {
  delete _bottomBar.data();
  _bottomMade = false;
}

void ListPageFrame::layout() {
  const QRect r = _body->rect();
  for (auto it = _content.rbegin(); it != _content.rend(); ++it) {
    if (!*it) continue;
    (*it)->setGeometry(r);
    (*it)->lower();
  }
  if (_dateBar) {
    _dateBar->setGeometry(0, 0, r.width(), _dateBar->sizeHint().height());
    _dateBar->raise();
  }
  if (_bottomBar) {
    const int h = _bottomBar->sizeHint().height();
    _bottomBar->setGeometry(0, r.height() - h, r.width(), h);
    _bottomBar->raise();
  }
}

QScrollArea* makeListScroll(const QString& objectName, QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setObjectName(objectName);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  return scroll;
}

}  // namespace zelmora::ui
