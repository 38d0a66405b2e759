/*
 * Keeps the kitchen tab in step with the app state. The constructor builds the app bar and the
 * date bar once; rebuild() then derives the rest from the model, holding either the grid or a
 * spinner in the body, and ends in layoutBody(), which places them. Choices made in the bars reset
 * the model's pagination or scroll the grid, which may be absent at that moment.
 */
#include "screens/kitchen/kitchen_page.h"

#include "components/app_bar.h"
#include "components/kitchen_grid/kitchen_grid.h"
#include "components/loading_widget.h"
#include "components/menu_bottom_liquid.h"
#include "components/menu_top.h"
#include "components/navigator.h"
#include "components/rebuild_events.h"
#include "components/staff_name_label.h"
#include "components/theme.h"
#include "components/trailing_buttons.h"
#include "records/staff_member.h"
#include "screens/kitchen/kitchen_item_hooks.h"
#include "state/app_state_model.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <QHBoxLayout>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

// Started, not awaited: the cloud's first page after another organization was chosen.
QCoro::Task<void> reloadStaffKitchenList(AppStateModel& model) {
  // The caller drops the task, so an error let out of here would reach nobody; it is logged
  // instead.
  try {
    co_await model.loadRecentChecks(QStringLiteral("initial"));
  } catch (...) {
    debugLog(u"Could not load the kitchen list: " + errorText(std::current_exception()));
  }
}

}  // namespace

KitchenPage::KitchenPage(AppStateModel& model, RebuildEvents* rebuildEvents, QWidget* parent)
    : ListTabPage(model, rebuildEvents, parent) {
  setObjectName(QStringLiteral("kitchenPage"));
  registerKitchenItemHooks();
  auto* actions = new QWidget;
  auto* row = new QHBoxLayout(actions);
  row->setContentsMargins(0, 0, 0, 0);
  _staffName = new StaffNameLabel(QStringLiteral("kitchenStaffName"), QFont::Normal, [this] { onStaffNameTapped(); });
  row->addWidget(_staffName, 1);
  row->addWidget(new TrailingButtons(rebuildEvents));
  _frame.appBar()->setActions(actions);

  addDateBar([this] { onPeriodChanged(); });
  // The staff member, the terminal's name, the references the grid waits for and whether the
  // list stands at its head; each widget repaints itself when its text or state changes.
  setRepaintsOnRebuild(false);
  listenTo(model, area::session | area::references | area::catalog | area::staff | area::kitchen | area::checks);
  // Fills the page from the state as it stands. The class is final, so the virtual call made here
  // is this class's own.
  rebuild();
}

KitchenPage::~KitchenPage() = default;

KitchenGrid* KitchenPage::grid() const { return _grid.data(); }
ElidedLabel* KitchenPage::staffName() const { return _staffName; }

void KitchenPage::onPeriodChanged() {
  _model.resetKitchenPagination();
  if (_grid) _grid->resetScrollToTop();
}

void KitchenPage::onStaffNameTapped() {
  signOutStaffAtTerminal(_model, rebuildEvents());
}

void KitchenPage::showBottomBar(bool shown) {
  if (!shown) {
    removeBottomBar();
    return;
  }
  setBottomBar([this](MenuBottomLiquidOptions& options, bool staffToken) {
    options.showOrganization = staffToken;
    options.allowAllOrganizations = true;
    options.showOpenChecksToggle = true;
    options.showStaffMember = true;
    options.allStaffLabel = true;
    options.alignEnd = !staffToken;
    options.onOrganizationChanged = [this] {
      // Without a staff token the choice of an organization changes nothing here: no scroll, no
      // reset and no load.
      if (!presentListPageToken(_model.getStaffToken())) return;
      if (_grid) _grid->resetScrollToTop();
      _model.resetKitchenPagination();
      reloadStaffKitchenList(_model);
    };
    options.onStaffMemberChanged = [this] {
      if (_grid) _grid->resetScrollToTop();
    };
  });
}

void KitchenPage::rebuild() {
  const auto& staff = _model.getAuthenticatedStaffMember();
  _frame.appBar()->setTitle(_model.getTerminalName().value_or(QString()));
  _staffName->setText(staff ? staff->name : QString());
  _staffName->fit(width());
  _menuTop->setShowScrollToTop(!_model.recentChecksAtHead());
  const bool content = staff && !_model.organizations().empty() && !_model.getCookingPlaces().empty();
  // Both members are QPointers, so deleting a widget also nulls its pointer, and the tests below
  // rely on that. On sign-out the grid is deleted, then the spinner is made; a second rebuild in
  // the same state passes all three branches without work.
  if (content && !_grid) {
    delete _loading.data();
    _grid = new KitchenGrid(_model, _body);
    _grid->show();
  } else if (!content && _grid) {
    delete _grid.data();
  }
  if (!content && !_loading) {
    _loading = new LoadingWidget(36, std::nullopt, std::nullopt, _body);
    _loading->show();
  }
  // Depends on the staff member alone, so the bar is already there while the organizations or
  // cooking places are still empty.
  showBottomBar(bool(staff));
  layoutBody();
}

void KitchenPage::layoutBody() {
  _staffName->fit(width());
  if (_loading) {
    const QSize s = _loading->sizeHint();
    // Centred across, at a fixed 100 down: a body 400 wide and a hint 36 wide give x = 182.
    _loading->setGeometry((_body->width() - s.width()) / 2, 100, s.width(), s.height());
  }
  layoutBars(_grid.data());
}

}  // namespace zelmora::ui
