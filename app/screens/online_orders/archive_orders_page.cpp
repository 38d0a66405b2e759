#include "screens/online_orders/archive_orders_page.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/menu_bottom_liquid.h"
#include "components/menu_top.h"
#include "l10n/localization.h"
#include "components/pull_to_refresh.h"
#include "screens/online_orders/archive_orders_grid.h"
#include "state/app_state_model.h"

#include <QPointer>

#include <algorithm>

namespace zelmora::ui {

ArchiveOrdersPage::ArchiveOrdersPage(AppStateModel& model, QWidget* parent) : ListTabPage(model, nullptr, parent) {
  setObjectName(QStringLiteral("archiveOrdersPage"));
  _frame.appBar()->setLeading(appBarBackButton(this));
  _grid = new ArchiveOrdersGrid(model, _body);
  QPointer<ArchiveOrdersGrid> grid(_grid);
  addDateBar([grid] {
    if (grid) grid->loadArchiveOrders(true);
  });
  // The title's language and the bottom bar's staff token (session); the grid listens on its own.
  listenTo(model, area::session);
  rebuild();
}

ArchiveOrdersPage::~ArchiveOrdersPage() = default;

void ArchiveOrdersPage::rebuild() {
  _frame.appBar()->setTitle(l10n::l10n(this).terminald0c0b2d439());  // "Архив заказов"
  QPointer<ArchiveOrdersGrid> grid(_grid);
  setBottomBar([grid](MenuBottomLiquidOptions& options, bool) {
    options.showOrganization = true;
    options.allowAllOrganizations = true;
    // The loaded list is filtered again; nothing reloads.
    options.onOrganizationChanged = [grid] {
      if (grid) grid->rebuildNow();
    };
  });
  layoutBody();
}

void ArchiveOrdersPage::layoutBody() {
  layoutBars(nullptr);
  const QRect r = _body->rect();
  _grid->setGeometry(r.adjusted(sideMargin, 0, -sideMargin, 0));
  _grid->lower();
  // The period bar floats over the grid's top: the refresh indicator stands below it.
  if (MenuTop* bar = menuTop()) _grid->refresher()->setTopInset(std::max(0, bar->geometry().bottom() + 1 - _grid->y()));
}

}  // namespace zelmora::ui
