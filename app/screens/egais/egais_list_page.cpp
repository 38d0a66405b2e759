#include "screens/egais/egais_list_page.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/menu_bottom_liquid.h"
#include "components/menu_top.h"
#include "state/app_state_model.h"

namespace zelmora::ui {

namespace {

class EgaisListPageBody final : public QWidget {
 public:
  explicit EgaisListPageBody(std::function<void()> layout) : _layout(std::move(layout)) {}

 protected:
  void resizeEvent(QResizeEvent*) override { _layout(); }

 private:
  std::function<void()> _layout;
};

bool egaisHasStaffToken(const AppStateModel& model) {
  const auto token = model.getStaffToken();
  return token && !token->isEmpty();
}

}  // namespace

EgaisListPage::EgaisListPage(AppStateModel& model, QWidget* parent) : PageScreen(parent), _model(model) {
  appBar()->setLeading(appBarBackButton(this));
  _body = new EgaisListPageBody([this] { layoutBody(); });
}

EgaisListPage::~EgaisListPage() = default;

MenuBottomLiquid* EgaisListPage::menuBottom() const { return _menuBottom.data(); }

void EgaisListPage::showList(QWidget* list) {
  _list = list;
  _menuTop = new MenuTop(_model, {.onChanged = [self = QPointer<EgaisListPage>(this)] {
                                   if (self) self->reloadList();
                                 }},
                         _body);
  setBody(_body);
  listenTo(_model);
  rebuild();
  markNeedsRebuild();
}

void EgaisListPage::rebuild() {
  appBar()->setTitle(title());
  const bool staffToken = egaisHasStaffToken(_model);
  if (staffToken != _staffToken || (staffToken && !_menuBottom)) {
    delete _menuBottom.data();
    _staffToken = staffToken;
    if (staffToken) {
      MenuBottomLiquidOptions options;
      options.showOrganization = true;
      options.allowAllOrganizations = true;
      options.alignEnd = true;
      // The list filters at every repaint: a change of organization needs no load.
      _menuBottom = new MenuBottomLiquid(_model, std::move(options), _body);
      _menuBottom->show();
    }
    layoutBody();
  }
}

void EgaisListPage::layoutBody() {
  const QRect r = _body->rect();
  if (_list) {
    _list->setGeometry(r);
    _list->lower();
  }
  if (_menuTop) {
    _menuTop->setGeometry(0, 0, r.width(), _menuTop->sizeHint().height());
    _menuTop->raise();
  }
  if (_menuBottom) {
    const int h = _menuBottom->sizeHint().height();
    _menuBottom->setGeometry(0, r.height() - h, r.width(), h);
    _menuBottom->raise();
  }
}

}  // namespace zelmora::ui
