/*
 * Holds a page's body and places the content, date bar and bottom bar in it by hand, without a Qt
 * layout. The body calls the layout function given at construction, or the frame's own. Content
 * and bottom bar are watched through guarded pointers, so a deleted widget is simply skipped. The
 * bottom bar has a lifecycle of its own, keyed by a variant flag.
 */
#include "components/list_page_frame.h"

#include "components/menu_bottom_liquid.h"
#include "components/menu_top.h"
#include "components/resizing_body.h"
#include "state/app_state_model.h"

#include <QScrollArea>

#include <algorithm>

namespace zelmora::ui {

// An empty token counts as none.
bool presentListPageToken(const std::optional<QString>& token) { return token && !token->isEmpty(); }

bool hasStaffToken(const AppStateModel& model) { return presentListPageToken(model.getStaffToken()); }

ListPageFrame::ListPageFrame(AppStateModel& model, std::function<void()> layout, bool followChildren) : _model(model) {
  if (!layout) layout = [this] { this->layout(); };
  // Created without a parent: the page that takes the body in becomes its owner.
  _body = new ResizingBody(std::move(layout), followChildren);
}

void ListPageFrame::setContent(std::initializer_list<QWidget*> content) {
  // Earlier content is only forgotten, not deleted or hidden; it stays a child of the body.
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
  // The made flag is also set when `fill` declined a bar, so the same variant does not ask again.
  if (_bottomMade && _bottomVariant == variant) return false;
  // Deleting clears the guarded pointer, so it stays null if `fill` wants no bar.
  delete _bottomBar.data();
  _bottomMade = true;
  _bottomVariant = variant;
  MenuBottomLiquidOptions options;
  if (fill(options)) {
    _bottomBar = new MenuBottomLiquid(_model, std::move(options), _body);
    // A child created under an already visible parent stays hidden until shown.
    _bottomBar->show();
  }
  return true;
}

MenuBottomLiquid* ListPageFrame::bottomBar() const { return _bottomBar.data(); }

void ListPageFrame::removeBottomBar() {
  delete _bottomBar.data();
  // Makes the next ensureBottomBar build again, even for the same variant.
  _bottomMade = false;
}

void ListPageFrame::layout() {
  const QRect r = _body->rect();
  for (const auto& content : _content)
    if (content) content->setGeometry(r);
  if (_dateBar) _dateBar->setGeometry(0, 0, r.width(), _dateBar->sizeHint().height());
  if (_bottomBar) {
    const int h = _bottomBar->sizeHint().height();
    _bottomBar->setGeometry(0, r.height() - h, r.width(), h);
  }
  // The content under the bars, the bottom bar on top. Restacked only when out of that order:
  // a raise repaints the raised bar and the list under it, on every layout of the page.
  const QObjectList& children = _body->children();
  // The order of children is the stacking order, later ones on top. Content A, B at 0 and 1 with
  // the bars at 2 and 3 is in order; B at 0 and A at 1 is not, and everything is restacked.
  qsizetype highestContent = -1;
  bool contentInOrder = true;
  for (const auto& content : _content) {
    if (!content) continue;
    const qsizetype at = children.indexOf(content.data());
    contentInOrder = contentInOrder && at > highestContent;
    highestContent = std::max(highestContent, at);
  }
  const qsizetype date = _dateBar ? children.indexOf(_dateBar) : -1;
  const qsizetype bottom = _bottomBar ? children.indexOf(_bottomBar.data()) : -1;
  const bool stacked = contentInOrder && (!_dateBar || date > highestContent) && (!_bottomBar || (bottom > highestContent && bottom > date));
  if (stacked) return;
  // Lowered from last to first, so the first entry ends up at the very bottom: B goes down, then A
  // below it.
  for (auto it = _content.rbegin(); it != _content.rend(); ++it)
    if (*it) (*it)->lower();
  if (_dateBar) _dateBar->raise();
  if (_bottomBar) _bottomBar->raise();
}

QScrollArea* makeListScroll(const QString& objectName, QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setObjectName(objectName);
  scroll->setFrameShape(QFrame::NoFrame);
  // The list widget follows the viewport's width, so hiding the horizontal bar suits it.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  return scroll;
}

}  // namespace zelmora::ui
