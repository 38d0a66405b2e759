#include "screens/checks/checks_page.h"

#include "components/app_bar.h"
#include "components/checks_list/checks_list_with_refresher.h"
#include "components/menu_bottom_liquid.h"
#include "components/menu_top.h"
#include "components/trailing_buttons.h"
#include "records/staff_member.h"
#include "screens/checks/check_list_item.h"
#include "state/app_state_model.h"

#include <QTimer>

namespace zelmora::ui {

ChecksPage::ChecksPage(AppStateModel& model, RebuildEvents* rebuildEvents, QWidget* parent)
    : ListTabPage(model, rebuildEvents, parent) {
  setObjectName(QStringLiteral("checksPage"));
  // The bars and the cards repaint themselves when they change; a repaint of
  // the page on every notice would paint every card in view again.
  setRepaintsOnRebuild(false);
  _frame.appBar()->setActions(new TrailingButtons(rebuildEvents));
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
  addDateBar([this] { reload(); });
  // The names and tokens (session); the list and its cards listen on their own.
  listenTo(model, area::session);
  rebuild();
}

ChecksPage::~ChecksPage() = default;

ChecksListWithRefresher* ChecksPage::list() const { return _list.data(); }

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

void ChecksPage::rebuild() {
  const bool staffSession = presentListPageToken(_model.getStaffToken()) && !presentListPageToken(_model.getTerminalToken());
  const auto& staff = _model.getAuthenticatedStaffMember();
  _frame.appBar()->setTitle(staffSession ? (staff ? staff->name : QString())
                                         : _model.getTerminalName().value_or(QString()));
  _menuTop->setShowScrollToTop(!_atNewest);
  setBottomBar([this](MenuBottomLiquidOptions& options, bool staffToken) {
    options.showOrganization = staffToken;
    options.allowAllOrganizations = true;
    options.showStaffMember = true;
    options.allStaffLabel = true;  // "Все" while no staff member is chosen
    options.showSearch = true;
    options.onSearchChanged = [this](const QString& text) { onSearchChanged(text); };
    options.onOrganizationChanged = [this] { reload(); };
    options.onStaffMemberChanged = [this] { reload(); };
  });
  layoutBody();
}

void ChecksPage::layoutBody() {
  layoutBars(_list.data());
  // The search bar floats over the list's bottom: the list leaves room for it.
  if (_list) _list->setFloatingBottomBar(menuBottom());
}

}  // namespace zelmora::ui
