#include "screens/common/list_tab_page.h"

#include "components/app_bar.h"
#include "components/leading_logo.h"
#include "components/menu_bottom_liquid.h"
#include "components/menu_top.h"
#include "state/app_state_model.h"

#include <QEvent>

namespace zelmora::ui {

namespace {

class ListTabPageBody final : public QWidget {
 public:
  explicit ListTabPageBody(std::function<void()> layout) : _layout(std::move(layout)) {}

 protected:
  void resizeEvent(QResizeEvent*) override { _layout(); }
  // A bar that changed its height (the bottom bar fills once the organizations come) is laid out anew.
  bool event(QEvent* e) override {
    if (e->type() == QEvent::LayoutRequest) _layout();
    return QWidget::event(e);
  }

 private:
  std::function<void()> _layout;
};

}  // namespace

bool presentListPageToken(const std::optional<QString>& token) { return token && !token->isEmpty(); }

ListTabPage::ListTabPage(AppStateModel& model, RebuildEvents* rebuildEvents, QWidget* parent)
    : TabPage(rebuildEvents, parent), _model(model), _frame(this) {
  _frame.appBar()->setLeading(new LeadingLogo);
  _body = new ListTabPageBody([this] { layoutBody(); });
}

ListTabPage::~ListTabPage() = default;

MenuBottomLiquid* ListTabPage::menuBottom() const { return _menuBottom.data(); }

void ListTabPage::addDateBar(std::function<void()> onPeriodChanged) {
  _menuTop = new MenuTop(_model, {.onChanged = std::move(onPeriodChanged)}, _body);
  _frame.setBody(_body);
}

void ListTabPage::setBottomBar(const std::function<void(MenuBottomLiquidOptions&, bool)>& fill) {
  const bool staffToken = presentListPageToken(_model.getStaffToken());
  if (_menuBottom && _bottomForStaffToken == staffToken) return;
  delete _menuBottom.data();
  _bottomForStaffToken = staffToken;
  MenuBottomLiquidOptions options;
  fill(options, staffToken);
  _menuBottom = new MenuBottomLiquid(_model, std::move(options), _body);
  _menuBottom->show();
}

void ListTabPage::removeBottomBar() { delete _menuBottom.data(); }

void ListTabPage::layoutBars(QWidget* content) {
  const QRect r = _body->rect();
  if (content) {
    content->setGeometry(r);
    content->lower();
  }
  const int topHeight = _menuTop->sizeHint().height();
  _menuTop->setGeometry(0, 0, r.width(), topHeight);
  _menuTop->raise();
  if (_menuBottom) {
    const int h = _menuBottom->sizeHint().height();
    _menuBottom->setGeometry(0, r.height() - h, r.width(), h);
    _menuBottom->raise();
  }
}

}  // namespace zelmora::ui
