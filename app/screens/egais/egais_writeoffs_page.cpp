#include "screens/egais/egais_writeoffs_page.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "screens/egais/egais_scan_writeoff_intro_page.h"
#include "screens/egais/egais_writeoffs_list.h"
#include "components/navigator.h"
#include "components/theme.h"
#include "components/menu_bottom_liquid.h"
#include "components/menu_top.h"
#include "l10n/localization.h"
#include "state/app_state_model.h"

#include <QPushButton>

namespace zelmora::ui {

namespace {

class EgaisWriteoffsPageBody final : public QWidget {
 public:
  explicit EgaisWriteoffsPageBody(std::function<void()> layout) : _layout(std::move(layout)) {}

 protected:
  void resizeEvent(QResizeEvent*) override { _layout(); }

 private:
  std::function<void()> _layout;
};

bool egaisWriteoffsStaffToken(const AppStateModel& model) {
  const auto token = model.getStaffToken();
  return token && !token->isEmpty();
}

}  // namespace

EgaisWriteoffsPage::EgaisWriteoffsPage(AppStateModel& model, QWidget* parent) : PageScreen(parent), _model(model) {
  setObjectName(QStringLiteral("EgaisWriteoffsPage"));
  appBar()->setLeading(appBarBackButton(this));
  auto* add = appBarButton("egaisWriteoffAdd");
  add->setText(QStringLiteral("+"));
  add->setFont(theme::font(34, QFont::Light));
  add->setStyleSheet(QStringLiteral("QPushButton{color:white;background:transparent;border:none;}"));
  connect(add, &QPushButton::clicked, this, [this] { openSetup(); });
  _add = add;
  appBar()->setActions(appBarActionRow(add));
  _body = new EgaisWriteoffsPageBody([this] { layoutBody(); });
  _list = new EgaisWriteoffsList(model, _body);
  _menuTop = new MenuTop(_model, {.onChanged = [self = QPointer<EgaisWriteoffsPage>(this)] {
                                   if (self && self->_list) self->_list->loadEgaisWriteoffs(true);
                                 }},
                         _body);
  setBody(_body);
  listenTo(_model);
  rebuild();
  markNeedsRebuild();
}

EgaisWriteoffsPage::~EgaisWriteoffsPage() = default;

EgaisWriteoffsList* EgaisWriteoffsPage::list() const { return _list.data(); }
MenuBottomLiquid* EgaisWriteoffsPage::menuBottom() const { return _menuBottom.data(); }

void EgaisWriteoffsPage::rebuild() {
  appBar()->setTitle(l10n::l10n(this).terminal1aa855a27e());  // "Списания ЕГАИС"
  const bool staffToken = egaisWriteoffsStaffToken(_model);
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

void EgaisWriteoffsPage::openSetup() {
  Navigator* nav = Navigator::of(this);
  if (!nav) return;
  QPointer<EgaisWriteoffsPage> self(this);
  nav->push(new EgaisScanWriteoffIntroPage(_model, [self] {
              if (self && self->_list) self->_list->loadEgaisWriteoffs(true);
            }),
            {.name = QStringLiteral("EgaisScanWriteoffIntroPage")});
}

void EgaisWriteoffsPage::layoutBody() {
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
