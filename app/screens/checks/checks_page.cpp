#include "screens/checks/checks_page.h"

#include "components/app_bar.h"
#include "components/checks_list/checks_list_with_refresher.h"
#include "components/leading_logo.h"
#include "components/menu_bottom_liquid.h"
#include "components/menu_top.h"
#include "components/trailing_buttons.h"
#include "records/staff_member.h"
#include "screens/checks/check_list_item.h"
#include "state/app_state_model.h"

#include <QTimer>

namespace zelmora::ui {

namespace {

bool presentChecksToken(const std::optional<QString>& token) { return token && !token->isEmpty(); }

class ChecksPageBody final : public QWidget {
 public:
  explicit ChecksPageBody(std::function<void()> layout) : _layout(std::move(layout)) {}

 protected:
  void resizeEvent(QResizeEvent*) override { _layout(); }

 private:
  std::function<void()> _layout;
};

}  // namespace

ChecksPage::ChecksPage(AppStateModel& model, RebuildEvents* rebuildEvents, QWidget* parent)
    : TabPage(rebuildEvents, parent), _model(model), _frame(this) {
  setObjectName(QStringLiteral("checksPage"));
  _frame.appBar()->setLeading(new LeadingLogo);
  _frame.appBar()->setActions(new TrailingButtons(rebuildEvents));
  _body = new ChecksPageBody([this] { layoutBody(); });
  ChecksListWithRefresher::Options options;
  options.searchText = _searchText;
  options.rebuildEvents = rebuildEvents;
  options.onWindowStartsAtNewestChanged = [this](bool atNewest) {
    _atNewest = atNewest;
    _menuTop->setShowScrollToTop(!atNewest);
  };
  options.cardFactory = [this](std::shared_ptr<sales::Check> check, QWidget* parent) -> JournalCard* {
    return new CheckListItem(_model, std::move(check), this->rebuildEvents(), parent);
  };
  _list = new ChecksListWithRefresher(model, std::move(options), _body);
  _menuTop = new MenuTop(model, {.onChanged = [this] { reload(); }}, _body);
  _frame.setBody(_body);
  listenTo(model);
  rebuild();
}

ChecksPage::~ChecksPage() = default;

ChecksListWithRefresher* ChecksPage::list() const { return _list.data(); }
MenuBottomLiquid* ChecksPage::menuBottom() const { return _menuBottom.data(); }

void ChecksPage::reload() {
  if (_list) _list->loadChecks(true);
}

void ChecksPage::onTabSelected() {
  QTimer::singleShot(0, this, [this] {
    if (!isDisposed()) reload();
  });
}

void ChecksPage::onSearchChanged(const QString& text) {
  _searchText = text;
  if (_list) _list->searchChanged(text);
}

void ChecksPage::setBottomBar() {
  const bool staffToken = presentChecksToken(_model.getStaffToken());
  if (_menuBottom && _bottomForStaffToken == staffToken) return;
  delete _menuBottom.data();
  _bottomForStaffToken = staffToken;
  MenuBottomLiquidOptions options;
  options.showOrganization = staffToken;
  options.allowAllOrganizations = true;
  options.showStaffMember = true;
  options.allStaffLabel = true;  // "Все" while no staff member is chosen
  options.showSearch = true;
  options.onSearchChanged = [this](const QString& text) { onSearchChanged(text); };
  options.onOrganizationChanged = [this] { reload(); };
  options.onStaffMemberChanged = [this] { reload(); };
  _menuBottom = new MenuBottomLiquid(_model, std::move(options), _body);
  _menuBottom->show();
}

void ChecksPage::rebuild() {
  const bool staffSession = presentChecksToken(_model.getStaffToken()) && !presentChecksToken(_model.getTerminalToken());
  const auto& staff = _model.getAuthenticatedStaffMember();
  _frame.appBar()->setTitle(staffSession ? (staff ? staff->name : QString())
                                         : _model.getTerminalName().value_or(QString()));
  _menuTop->setShowScrollToTop(!_atNewest);
  setBottomBar();
  layoutBody();
}

void ChecksPage::layoutBody() {
  const QRect r = _body->rect();
  if (_list) {
    _list->setGeometry(r);
    _list->lower();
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
